#include "pages/choice_list.h"

namespace pages {

int PositionOf(const settings::ChoiceTable& table, uint32_t storedValue, ShowRule rule) {
  if (rule.kind == ShowRule::Kind::Direct) {
    return storedValue < static_cast<uint32_t>(settings::kChoiceValues)
               ? static_cast<int>(storedValue)
               : -1;
  }
  for (int k = 0; k < rule.bound && k < settings::kChoiceValues; ++k) {
    const uint32_t value = static_cast<uint32_t>(table.values[k]);
    const bool same = rule.byteField
                          ? static_cast<uint8_t>(value) == static_cast<uint8_t>(storedValue)
                          : value == storedValue;
    if (same) {
      return k;
    }
  }
  // No match selects nothing, also where more choices are listed than compared (eight gain
  // modes over five), so that reading the list back keeps the value.
  return -1;
}

void Fill(ui::Runtime& rt, ui::Hwnd dialog, int id, const settings::ChoiceTable& table, int n) {
  for (int k = 0; k < n && k < settings::kChoiceSlots; ++k) {
    rt.ListAppend(dialog, id, table.labels[k].view());
  }
}

void Show(ui::Runtime& rt, ui::Hwnd dialog, int id, const settings::ChoiceTable& table,
          uint32_t storedValue, ShowRule rule) {
  // A position the list does not have selects nothing.
  rt.ListSelect(dialog, id, PositionOf(table, storedValue, rule));
}

uint32_t ReadBack(ui::Runtime& rt, ui::Hwnd dialog, int id, const settings::ChoiceTable& table,
                  uint32_t currentValue) {
  const int p = rt.ListSelection(dialog, id);
  if (p < 0 || p >= settings::kChoiceValues) {
    return currentValue;
  }
  return static_cast<uint32_t>(table.values[p]);
}

}  // namespace pages
