#pragma once
// What the four scanner-behaviour pages share: one answer to the sheet's events, with each
// page's own creation, display and read-back steps; the scanner settings they edit through a
// drop-down list; and the tests of the driver's value lists.

#include <cstdint>
#include <span>

#include "pages/choice_list.h"
#include "pages/session.h"
#include "platform/ui/ui.h"
#include "settings/choice_table.h"
#include "settings/records.h"

namespace pages {

struct BehaviourSteps {
  void (*create)(Session&, ui::Hwnd page);    // once, when the page is created
  void (*display)(Session&, ui::Hwnd page);   // every time the page becomes active
  void (*readBack)(Session&, ui::Hwnd page);  // when the page is left, and before a save
};

// Creation, activation and leaving clear the restore-defaults guard; the apply runs the apply
// step with `readBack` as its only hook. Leaving and cancelling are always allowed.
ui::WindowProc MakeBehaviourPage(Session& session, BehaviourSteps steps);

// A scanner setting of the record: a byte or a 32-bit field.
class OptionField {
 public:
  constexpr OptionField(uint8_t settings::AllOptions::*byte) : byte_(byte) {}
  constexpr OptionField(uint32_t settings::AllOptions::*word) : word_(word) {}

  constexpr bool isByte() const { return byte_ != nullptr; }
  uint32_t Get(const settings::AllOptions& options) const {
    return isByte() ? options.*byte_ : options.*word_;
  }
  // A byte field takes the low 8 bits.
  void Set(settings::AllOptions& options, uint32_t value) const {
    if (isByte()) {
      options.*byte_ = static_cast<uint8_t>(value);
    } else {
      options.*word_ = value;
    }
  }

 private:
  uint8_t settings::AllOptions::*byte_ = nullptr;
  uint32_t settings::AllOptions::*word_ = nullptr;
};

// A setting edited through list `id` over `table`, its stored value found by `rule`.
struct ChoiceSetting {
  int id;
  const settings::ChoiceTable* table;
  OptionField field;
  ShowRule rule;
};

// A search compares bytes exactly when the field is a byte.
constexpr bool RuleFitsField(const ChoiceSetting& setting) {
  return setting.rule.kind == ShowRule::Kind::Direct ||
         setting.rule.byteField == setting.field.isByte();
}

void ShowSetting(Session& session, ui::Hwnd page, const ChoiceSetting& setting);
// With no selection the field keeps its value.
void ReadBackSetting(Session& session, ui::Hwnd page, const ChoiceSetting& setting);

// Whether a driver list offers anything: an entry other than 0xFF (bytes) or -1 (words),
// wherever it stands.
bool AnyOffered(std::span<const uint8_t> list);
bool AnyOffered(std::span<const int32_t> list);

}  // namespace pages
