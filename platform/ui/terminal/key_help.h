#pragma once
// What the front-end says about its keys, from its key map: the key line on the bottom row,
// naming the keys that act now, and the help box that F1 opens, listing every key.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/terminal/key_map.h"
#include "platform/ui/terminal/renderer.h"
#include "platform/ui/ui.h"

namespace terminal {

// Where the keys act: over the help box while it is open; else in the active window of kind
// `active` (for a message box, `boxFlags` its buttons), whose `controls` (none where no page or
// dialog is shown) hold the focus as `view` says.
KeyContext KeysAt(const ViewState& view, ui::WindowKind active, uint32_t boxFlags,
                  const std::vector<ui::ControlState>* controls);

// The short names of the keys that act in `context`, fitted to `width` columns where they can
// be: two blanks between the names, or one when two do not fit.
std::u32string KeyLine(const KeyContext& context, int width);

inline constexpr std::u32string_view kHelpTitle = U"ｷｰの使い方";
// The key that opens it, as the key line names it, and the sheet's caption row where there is no
// key line.
inline constexpr std::u32string_view kHelpKey = [] {
  for (const KeyBinding& row : kKeyMap) {
    if (row.action == KeyAction::OpenHelp) {
      return row.label;
    }
  }
  return std::u32string_view{};
}();
static_assert(!kHelpKey.empty());
// Every key of the front-end and what it does.
std::span<const HelpEntry> HelpEntries();

}  // namespace terminal
