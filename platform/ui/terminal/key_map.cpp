#include "platform/ui/terminal/key_map.h"

namespace terminal {
namespace {

constexpr bool Applies(KeyScope scope, const KeyContext& c) {
  const bool view = c.window == KeyWindow::Sheet || c.window == KeyWindow::Dialog;
  const bool onView = view && !c.openList;
  switch (scope) {
    case KeyScope::Help:
      return c.window == KeyWindow::Help;
    case KeyScope::Everywhere:
      return c.window != KeyWindow::Help;
    case KeyScope::Question:
      return c.window == KeyWindow::Question;
    case KeyScope::Notice:
      return c.window == KeyWindow::Notice;
    case KeyScope::Unboxed:
      return view || c.window == KeyWindow::Host;
    case KeyScope::Host:
      return c.window == KeyWindow::Host;
    case KeyScope::OpenList:
      return view && c.openList;
    case KeyScope::Check:
      return onView && c.focus == ui::ControlKind::Check;
    case KeyScope::Button:
      return onView && c.focus == ui::ControlKind::Button;
    case KeyScope::CheckOrButton:
      return onView && (c.focus == ui::ControlKind::Check || c.focus == ui::ControlKind::Button);
    case KeyScope::List:
      return onView && c.focus == ui::ControlKind::List;
    case KeyScope::Edit:
      return onView && c.focus == ui::ControlKind::Edit;
    case KeyScope::Arrows:
      return onView && c.focus == ui::ControlKind::Edit && c.arrows;
    case KeyScope::TabStops:
      return onView && c.tabStops;
    case KeyScope::Sheet:
      return onView && c.window == KeyWindow::Sheet;
    case KeyScope::Dialog:
      return onView && c.window == KeyWindow::Dialog;
    case KeyScope::Terminal:
      return false;
  }
  return false;
}

// A message box takes a letter with Shift or without.
constexpr char32_t Folded(char32_t ch) { return ch >= U'A' && ch <= U'Z' ? ch - U'A' + U'a' : ch; }

// Whether `key` of a row is the key `pressed` with `ch`; a row's key for every character takes
// every one.
constexpr bool Takes(const KeyPress& key, Key pressed, char32_t ch) {
  return key.key == pressed && (pressed != Key::Text || key.ch == 0 || key.ch == Folded(ch));
}

// Rows go by their place in the map: a constant expression under the sanitizers compares no
// addresses.
constexpr size_t kNoRow = kKeyMap.size();

// The first row up to `end` that takes the key where `c` holds.
constexpr size_t First(const KeyContext& c, Key pressed, char32_t ch, size_t end = kKeyMap.size()) {
  for (size_t i = 0; i < end; ++i) {
    if (!Applies(kKeyMap[i].scope, c)) {
      continue;
    }
    for (const KeyPress& key : kKeyMap[i].keys) {
      if (Takes(key, pressed, ch)) {
        return i;
      }
    }
  }
  return kNoRow;
}

// Only the rows up to `row` can make it the first: the table of every state is worked out by the
// compiler, whose steps are counted.
constexpr bool RowActs(size_t row, const KeyContext& c) {
  if (!Applies(kKeyMap[row].scope, c)) {
    return false;
  }
  for (const KeyPress& key : kKeyMap[row].keys) {
    if (First(c, key.key, key.ch, row + 1) == row) {
      return true;
    }
  }
  return false;
}

// Every key is bound once in a scope: two rows of one scope share no key.
constexpr bool BoundOnce() {
  for (size_t i = 0; i < kKeyMap.size(); ++i) {
    for (size_t j = i + 1; j < kKeyMap.size(); ++j) {
      if (kKeyMap[i].scope != kKeyMap[j].scope) {
        continue;
      }
      for (const KeyPress& a : kKeyMap[i].keys) {
        for (const KeyPress& b : kKeyMap[j].keys) {
          if (Takes(a, b.key, b.ch) || Takes(b, a.key, a.ch)) {
            return false;
          }
        }
      }
    }
  }
  return true;
}
static_assert(BoundOnce());

// The focus as the key map tells it apart: none, a control of a kind a scope names, or another.
constexpr std::array<std::optional<ui::ControlKind>, 6> kFocus{
    std::nullopt,          ui::ControlKind::Check, ui::ControlKind::Button,
    ui::ControlKind::List, ui::ControlKind::Edit,  ui::ControlKind::Static};
constexpr size_t kFlagStates = 8;  // tabStops, openList, arrows

// Every state the key map tells apart, once: the four windows without a view, then the sheet's
// and a dialog's, by focus and flags.
constexpr auto kContexts = [] {
  std::array<KeyContext, 4 + 2 * kFocus.size() * kFlagStates> contexts{};
  size_t n = 0;
  for (KeyWindow window :
       {KeyWindow::Host, KeyWindow::Question, KeyWindow::Notice, KeyWindow::Help}) {
    contexts[n++].window = window;
  }
  for (KeyWindow window : {KeyWindow::Sheet, KeyWindow::Dialog}) {
    for (std::optional<ui::ControlKind> focus : kFocus) {
      for (size_t flags = 0; flags < kFlagStates; ++flags) {
        contexts[n++] = KeyContext{.window = window,
                                   .focus = focus,
                                   .tabStops = (flags & 1) != 0,
                                   .openList = (flags & 2) != 0,
                                   .arrows = (flags & 4) != 0};
      }
    }
  }
  return contexts;
}();

// The place in kContexts of the state `c` is in: outside the sheet and dialogs only the window
// counts, and a focus on a kind no scope names counts as one on static text.
constexpr size_t ContextIndex(const KeyContext& c) {
  switch (c.window) {
    case KeyWindow::Host:
      return 0;
    case KeyWindow::Question:
      return 1;
    case KeyWindow::Notice:
      return 2;
    case KeyWindow::Help:
      return 3;
    case KeyWindow::Sheet:
    case KeyWindow::Dialog:
      break;
  }
  size_t focus = kFocus.size() - 1;
  for (size_t k = 0; k < kFocus.size(); ++k) {
    if (kFocus[k] == c.focus) {
      focus = k;
    }
  }
  const size_t flags = (c.tabStops ? 1 : 0) | (c.openList ? 2 : 0) | (c.arrows ? 4 : 0);
  const size_t window = c.window == KeyWindow::Dialog ? 1 : 0;
  return 4 + (window * kFocus.size() + focus) * kFlagStates + flags;
}

// The rows that act in each state, worked out when the program is built: the key line asks
// for every row at every frame it draws.
static_assert(kKeyMap.size() <= 64);
constexpr auto kActing = [] {
  std::array<uint64_t, kContexts.size()> acting{};
  for (size_t i = 0; i < kContexts.size(); ++i) {
    for (size_t row = 0; row < kKeyMap.size(); ++row) {
      if (RowActs(row, kContexts[i])) {
        acting[i] |= uint64_t{1} << row;
      }
    }
  }
  return acting;
}();

constexpr bool IndexedOnce() {
  for (size_t i = 0; i < kContexts.size(); ++i) {
    if (ContextIndex(kContexts[i]) != i) {
      return false;
    }
  }
  return true;
}
static_assert(IndexedOnce());

// No row stands wholly behind others: each acts for one of its keys somewhere, but the
// terminal's own, which never reach the front-end.
constexpr bool EveryRowActs() {
  for (size_t row = 0; row < kKeyMap.size(); ++row) {
    bool acts = kKeyMap[row].scope == KeyScope::Terminal;
    for (const KeyContext& c : kContexts) {
      acts = acts || RowActs(row, c);
    }
    if (!acts) {
      return false;
    }
  }
  return true;
}
static_assert(EveryRowActs());

// Every key has its name for the README and the manual, and the signals' keys are the
// terminal's alone.
constexpr bool Named() {
  for (const KeyBinding& row : kKeyMap) {
    for (const KeyPress& key : row.keys) {
      const bool control = key.key == Key::Text && key.ch != 0 && key.ch < 0x20;
      if (key.name.empty() || control != (row.scope == KeyScope::Terminal)) {
        return false;
      }
    }
    if ((row.scope == KeyScope::Terminal) != (row.action == KeyAction::Signal)) {
      return false;
    }
  }
  return true;
}
static_assert(Named());

// What a help entry says has no blank, so that it wraps anywhere.
constexpr bool HelpUnbroken() {
  for (const KeyBinding& row : kKeyMap) {
    if (row.help.keys.empty() != row.help.effect.empty() ||
        row.help.effect.find(U' ') != std::u32string_view::npos) {
      return false;
    }
  }
  return true;
}
static_assert(HelpUnbroken());

}  // namespace

const KeyBinding* BindingFor(const KeyContext& context, const InputEvent& event) {
  const size_t row = First(context, event.key, event.ch);
  return row == kNoRow ? nullptr : &kKeyMap[row];
}

bool Acts(const KeyBinding& row, const KeyContext& context) {
  return (kActing[ContextIndex(context)] >> static_cast<size_t>(&row - kKeyMap.data()) & 1) != 0;
}

}  // namespace terminal
