#include "platform/ui/terminal/key_help.h"

#include <algorithm>
#include <array>

#include "platform/text/utf.h"
#include "platform/ui/terminal/grid.h"

namespace terminal {
namespace {

constexpr size_t kHelpCount = std::count_if(
    kKeyMap.begin(), kKeyMap.end(), [](const KeyBinding& row) { return !row.help.keys.empty(); });

constexpr auto kHelp = [] {
  std::array<HelpEntry, kHelpCount> entries{};
  size_t n = 0;
  for (const KeyBinding& row : kKeyMap) {
    if (!row.help.keys.empty()) {
      entries[n++] = row.help;
    }
  }
  return entries;
}();

// A typed number outside the range is not taken, so the range is part of the arrows' name.
std::u32string Label(const KeyBinding& row, const KeyContext& c) {
  std::u32string label(row.label);
  if (row.scope == KeyScope::Arrows) {
    label += text::ToUtf32(" " + std::to_string(c.low) + "-" + std::to_string(c.high));
  }
  return label;
}

std::u32string Joined(const std::vector<std::u32string>& names, std::u32string_view gap) {
  std::u32string line;
  for (const std::u32string& name : names) {
    if (!line.empty()) {
      line += gap;
    }
    line += name;
  }
  return line;
}

}  // namespace

KeyContext KeysAt(const ViewState& view, ui::WindowKind active, uint32_t boxFlags,
                  const std::vector<ui::ControlState>* controls) {
  KeyContext keys;
  if (view.help) {
    keys.window = KeyWindow::Help;
    return keys;
  }
  if (active == ui::WindowKind::MessageBox) {
    keys.window = (boxFlags & 0x0F) == ui::MB_YESNO ? KeyWindow::Question : KeyWindow::Notice;
    return keys;
  }
  if (controls == nullptr || active == ui::WindowKind::Plain) {
    return keys;
  }
  keys.window = active == ui::WindowKind::Dialog ? KeyWindow::Dialog : KeyWindow::Sheet;
  keys.tabStops = std::any_of(controls->begin(), controls->end(), IsTabStop);
  keys.openList = view.openList >= 0;
  if (view.focusIndex < 0 || view.focusIndex >= static_cast<int>(controls->size())) {
    return keys;
  }
  keys.focus = (*controls)[static_cast<size_t>(view.focusIndex)].kind;
  if (const int updown = UpDownOf(*controls, view.focusIndex); updown >= 0) {
    keys.arrows = true;
    keys.low = (*controls)[static_cast<size_t>(updown)].low;
    keys.high = (*controls)[static_cast<size_t>(updown)].high;
  }
  return keys;
}

std::u32string KeyLine(const KeyContext& context, int width) {
  std::vector<std::u32string> names;
  for (const KeyBinding& row : kKeyMap) {
    if (!row.label.empty() && Acts(row, context)) {
      names.push_back(Label(row, context));
    }
  }
  std::u32string line = Joined(names, U"  ");
  return TextWidth(line) <= width ? line : Joined(names, U" ");
}

std::span<const HelpEntry> HelpEntries() { return kHelp; }

}  // namespace terminal
