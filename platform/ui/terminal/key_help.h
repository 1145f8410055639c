#pragma once
// What the front-end says about its keys: the key line on the bottom row, naming the keys that
// act now, and the help box that F1 opens, listing every key.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/dialog_template.h"

namespace terminal {

// Where the keys act, as far as the key line is concerned.
enum class KeyScope : uint8_t {
  Host,      // no sheet or dialog: the empty host window
  Sheet,     // the property sheet and its current page
  Dialog,    // a dialog over the sheet
  Question,  // a message box with Yes and No
  Notice,    // a message box with OK
  Help,      // the help box
};

struct KeyContext {
  KeyScope scope = KeyScope::Host;
  std::optional<ui::ControlKind> focus;  // the focused control's kind, when one has the focus
  bool tabStops = false;                 // Tab moves between controls
  bool openList = false;                 // the focused list is open
  bool arrows = false;                   // the focused field has up-down arrows, within [low, high]
  int low = 0;
  int high = 0;
  bool operator==(const KeyContext&) const = default;
};

// The short names of the keys that act in `context`, fitted to `width` columns where they can
// be: two blanks between the names, or one when two do not fit.
std::u32string KeyLine(const KeyContext& context, int width);

struct HelpEntry {
  std::u32string_view keys;
  std::u32string_view effect;
};

inline constexpr std::u32string_view kHelpTitle = U"ｷｰの使い方";
// The key that opens it, as the key line names it, and the sheet's caption row where there is no
// key line.
inline constexpr std::u32string_view kHelpKey = U"F1 ﾍﾙﾌﾟ";
// Every key of the front-end and what it does.
std::span<const HelpEntry> HelpEntries();

}  // namespace terminal
