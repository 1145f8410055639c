/*
 * Works out which keys act at the moment and puts their names on one line, and supplies the
 * entries of the help box. KeysAt reduces the view's state to a KeyContext, KeyLine asks Acts
 * about each labelled row of kKeyMap in that context, and HelpEntries hands out a table built at
 * compile time. Both follow the map's order, and nothing here keeps state between calls.
 */
#include "platform/ui/terminal/key_help.h"

#include <algorithm>
#include <array>

#include "platform/text/utf.h"
#include "platform/ui/terminal/grid.h"

namespace terminal {
namespace {

constexpr size_t kHelpCount = std::count_if(
    kKeyMap.begin(), kKeyMap.end(), [](const KeyBinding& row) { return !row.help.keys.empty(); });

// Filters by the same test as kHelpCount, so the entries fill the array exactly.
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
std::u32string Range(const KeyContext& c) {
  // The leading blank parts the range from the label before it: 1 and 99 give " 1-99".
  return text::ToUtf32(" " + std::to_string(c.low) + "-" + std::to_string(c.high));
}

}  // namespace

// The checks run from the topmost window down: help hides a message box, which hides a sheet or
// dialog. Without controls the context stays that of the host window.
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
  // With no valid focus the context still tells of tab stops and an open list.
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
  // The names are measured first and the line built once, with the wider gap where it fits.
  std::array<const KeyBinding*, kKeyMap.size()> names;
  size_t count = 0;
  std::u32string range;
  int used = 0;
  size_t length = 0;
  for (const KeyBinding& row : kKeyMap) {
    if (row.label.empty() || !Acts(row, context)) {
      continue;
    }
    names[count++] = &row;
    used += TextWidth(row.label);
    length += row.label.size();
    if (row.scope == KeyScope::Arrows) {
      range = Range(context);
      used += TextWidth(range);
      length += range.size();
    }
  }
  // Names of 20 columns in all with two gaps need 24 for the wide gap; at width 23 they get single
  // blanks. A line still too long is returned whole, not cut.
  const int gaps = count > 1 ? static_cast<int>(count) - 1 : 0;
  const std::u32string_view gap = used + 2 * gaps <= width ? U"  " : U" ";
  std::u32string line;
  line.reserve(length + gap.size() * static_cast<size_t>(gaps));
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) {
      line += gap;
    }
    line += names[k]->label;
    if (names[k]->scope == KeyScope::Arrows) {
      line += range;
    }
  }
  return line;
}

// The span stays valid, as kHelp has static storage.
std::span<const HelpEntry> HelpEntries() { return kHelp; }

}  // namespace terminal
