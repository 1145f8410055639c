#pragma once
// The one map of the front-end's keys: each row a key (or a few that act alike), where it acts,
// what it does, its name on the key line and its entry in the help box. A key does what the
// first row that acts where it is pressed says; the key line names the rows that act now and the
// help box lists the rows' entries, both in the map's order. A new key is a row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/ui/dialog_template.h"
#include "platform/ui/terminal/keys.h"

namespace terminal {

// What takes the keys now.
enum class KeyWindow : uint8_t {
  Host,      // no sheet or dialog: the empty host window
  Sheet,     // the property sheet and its current page
  Dialog,    // a dialog over the sheet
  Question,  // a message box with Yes and No
  Notice,    // a message box with OK
  Help,      // the help box
};

struct KeyContext {
  KeyWindow window = KeyWindow::Host;
  std::optional<ui::ControlKind> focus{};  // the focused control's kind, when one has the focus
  bool tabStops = false;                   // Tab moves between controls
  bool openList = false;                   // a list is open
  bool arrows = false;  // the focused field has up-down arrows, within [low, high]
  int low = 0;
  int high = 0;
  bool operator==(const KeyContext&) const = default;
};

// Where a row acts.
enum class KeyScope : uint8_t {
  Help,        // the help box, over everything
  Everywhere,  // wherever the help box is not open
  Question,
  Notice,
  Unboxed,   // the sheet, a dialog or the host window: no message box
  Host,      // the host window
  OpenList,  // the sheet or a dialog with a list open
  // The sheet or a dialog with no list open, the focus on a control of this kind.
  Check,
  Button,
  CheckOrButton,
  List,
  Edit,
  Arrows,    // a field with up-down arrows
  TabStops,  // the sheet or a dialog with a control that takes the focus, no list open
  Sheet,     // no list open
  Dialog,    // no list open
  Terminal,  // the terminal's own: these keys come as signals, never as input
};

// What a row does; the front-end has a step for each. The keys of a row that go back (Up, Left,
// Shift-Tab, PgUp) and forward (Down, Right, Tab, PgDn) give the step its direction.
enum class KeyAction : uint8_t {
  ScrollHelp,
  CloseHelp,
  OpenHelp,
  Click,  // what lies under the pointer
  AnswerYes,
  AnswerNo,
  AnswerOk,
  Trigger,  // the terminal's trigger key that F5 to F8 stand for, pressed and released
  Paste,
  HostEscape,
  SelectEntry,  // of the open or the focused list
  CloseList,
  OpenList,
  Push,  // the focused check box or button
  MoveInGroup,
  StepNumber,  // by the focused field's arrows
  EndSelection,
  Type,
  Erase,
  MoveFocus,
  TurnPage,
  Ok,
  Close,
  Signal,  // the terminal's own: the front-end takes its signal, not its key
};

// A key of a row, with its name in the README and the manual. A Text key is a character (0:
// every printable one); a letter stands for itself with Shift or without. A control character is
// a key the terminal itself turns into a signal.
struct KeyPress {
  Key key = Key::Text;
  char32_t ch = 0;
  std::string_view name{};
};

inline constexpr KeyPress kTab{Key::Tab, 0, "Tab"};
inline constexpr KeyPress kShiftTab{Key::BackTab, 0, "Shift-Tab"};
inline constexpr KeyPress kUp{Key::Up, 0, "Up"};
inline constexpr KeyPress kDown{Key::Down, 0, "Down"};
inline constexpr KeyPress kLeft{Key::Left, 0, "Left"};
inline constexpr KeyPress kRight{Key::Right, 0, "Right"};
inline constexpr KeyPress kSpace{Key::Text, U' ', "Space"};
inline constexpr KeyPress kPrintable{Key::Text, 0, "printable keys"};
inline constexpr KeyPress kBackspace{Key::Backspace, 0, "Backspace"};
inline constexpr KeyPress kPageUp{Key::PageUp, 0, "PgUp"};
inline constexpr KeyPress kPageDown{Key::PageDown, 0, "PgDn"};
inline constexpr KeyPress kEnter{Key::Enter, 0, "Enter"};
inline constexpr KeyPress kEscape{Key::Escape, 0, "Esc"};
inline constexpr KeyPress kYes{Key::Text, U'y', "y"};
inline constexpr KeyPress kNo{Key::Text, U'n', "n"};
inline constexpr KeyPress kF1{Key::F1, 0, "F1"};
inline constexpr KeyPress kF5{Key::F5, 0, "F5"};
inline constexpr KeyPress kF6{Key::F6, 0, "F6"};
inline constexpr KeyPress kF7{Key::F7, 0, "F7"};
inline constexpr KeyPress kF8{Key::F8, 0, "F8"};
inline constexpr KeyPress kMouse{Key::Mouse, 0, "mouse click"};
inline constexpr KeyPress kPaste{Key::Paste, 0, "a paste"};
inline constexpr KeyPress kCtrlC{Key::Text, 0x03, "Ctrl-C"};
inline constexpr KeyPress kCtrlBackslash{Key::Text, 0x1C, "Ctrl-\\"};
inline constexpr KeyPress kCtrlZ{Key::Text, 0x1A, "Ctrl-Z"};

// The keys of a row, one to four.
class KeyList {
 public:
  constexpr KeyList(std::initializer_list<KeyPress> keys) {
    for (const KeyPress& k : keys) {
      keys_.at(size_++) = k;
    }
  }
  constexpr const KeyPress* begin() const { return keys_.data(); }
  constexpr const KeyPress* end() const { return keys_.data() + size_; }

 private:
  std::array<KeyPress, 4> keys_{};
  size_t size_ = 0;
};

// An entry of the help box: the keys, and what they do without a blank, so that it wraps
// anywhere, as Japanese text does.
struct HelpEntry {
  std::u32string_view keys;
  std::u32string_view effect;
};

struct KeyBinding {
  KeyList keys;
  KeyScope scope;
  KeyAction action;
  std::u32string_view label{};  // on the key line; none: not named there
  HelpEntry help{};             // in the help box; none: another row's entry tells of it
};

// Rows that take the same key in overlapping scopes stand in the order they are tried.
inline constexpr std::array kKeyMap{
    // The help box: nothing else acts while it is open.
    KeyBinding{{kUp, kDown}, KeyScope::Help, KeyAction::ScrollHelp, U"↑↓ ｽｸﾛｰﾙ"},
    KeyBinding{
        {kF1, kEscape, kEnter}, KeyScope::Help, KeyAction::CloseHelp, U"F1/Esc/Enter 閉じる"},
    // An open list; any other key closes it, then acts as usual.
    KeyBinding{{kUp, kDown, kLeft, kRight}, KeyScope::OpenList, KeyAction::SelectEntry, U"↑↓ 選択"},
    KeyBinding{{kEnter, kEscape, kSpace},
               KeyScope::OpenList,
               KeyAction::CloseList,
               U"Enter/Esc/Space 閉じる"},
    // The sheet and dialogs: the focused control first.
    KeyBinding{
        {kTab, kShiftTab},
        KeyScope::TabStops,
        KeyAction::MoveFocus,
        U"Tab 移動",
        {U"Tab, Shift-Tab",
         U"次の項目へ、前の項目へ(表示されている項目を一周します)。入力欄では文字が選択され、"
         U"入力で置き換わります"}},
    KeyBinding{{kSpace},
               KeyScope::Check,
               KeyAction::Push,
               U"Space 選択",
               {U"Space", U"ﾁｪｯｸﾎﾞｯｸｽの切替、ﾎﾞﾀﾝを押す、ﾘｽﾄを開く・閉じる"}},
    KeyBinding{{kUp, kDown, kLeft, kRight},
               KeyScope::CheckOrButton,
               KeyAction::MoveInGroup,
               {},
               {U"↑ ↓ ← →",
                U"ﾁｪｯｸﾎﾞｯｸｽとﾎﾞﾀﾝでは同じｸﾞﾙｰﾌﾟの前・次の項目へ(一周します)、ﾘｽﾄでは前・次の選択肢"
                U"(開いたﾘｽﾄでも)、矢印付きの数値欄では↑↓で数値を上げる・下げる"}},
    // Enter on a push button pushes it, as the platform's dialog manager does.
    KeyBinding{{kSpace, kEnter}, KeyScope::Button, KeyAction::Push, U"Space/Enter 実行"},
    KeyBinding{{kUp, kDown, kLeft, kRight}, KeyScope::List, KeyAction::SelectEntry, U"↑↓ 選択"},
    KeyBinding{{kSpace}, KeyScope::List, KeyAction::OpenList, U"Space 開く"},
    // The key line adds the field's range.
    KeyBinding{{kUp, kDown}, KeyScope::Arrows, KeyAction::StepNumber, U"↑↓"},
    KeyBinding{{kUp, kDown, kLeft, kRight}, KeyScope::Edit, KeyAction::EndSelection},
    KeyBinding{
        {kPrintable},
        KeyScope::Edit,
        KeyAction::Type,
        {},
        {U"文字ｷｰ, BS",
         U"入力欄の末尾に入力・末尾を削除(選択された文字は置き換え・削除、範囲外の数値は取り込"
         U"まれません)"}},
    KeyBinding{{kBackspace}, KeyScope::Edit, KeyAction::Erase, U"BS 削除"},
    KeyBinding{{kPageUp, kPageDown},
               KeyScope::Sheet,
               KeyAction::TurnPage,
               U"PgUp/PgDn ﾍﾟｰｼﾞ",
               {U"PgUp, PgDn", U"前のﾍﾟｰｼﾞ、次のﾍﾟｰｼﾞ(最後のﾍﾟｰｼﾞから最初へ一周します)"}},
    KeyBinding{{kEnter},
               KeyScope::Sheet,
               KeyAction::Ok,
               U"Enter OK",
               {U"Enter",
                U"ｼｰﾄの[OK](保存の確認のあと書き込みます)、ﾎﾞﾀﾝの上ではそのﾎﾞﾀﾝ、"
                U"ﾀﾞｲｱﾛｸﾞではOK、ﾒｯｾｰｼﾞでは[はい]か[OK]"}},
    KeyBinding{
        {kEscape},
        KeyScope::Sheet,
        KeyAction::Close,
        U"Esc 閉じる",
        {U"Esc", U"ｼｰﾄの[×](保存せずに閉じます)、ﾀﾞｲｱﾛｸﾞではｷｬﾝｾﾙ、ﾒｯｾｰｼﾞでは[いいえ]か[OK]"}},
    // Message boxes.
    KeyBinding{{kYes},
               KeyScope::Question,
               KeyAction::AnswerYes,
               U"y はい",
               {U"y, n", U"ﾒｯｾｰｼﾞの[はい]、[いいえ]"}},
    KeyBinding{{kNo}, KeyScope::Question, KeyAction::AnswerNo, U"n いいえ"},
    KeyBinding{{kEnter}, KeyScope::Question, KeyAction::AnswerYes, U"Enter はい"},
    KeyBinding{{kEscape}, KeyScope::Question, KeyAction::AnswerNo, U"Esc いいえ"},
    KeyBinding{{kEnter, kEscape}, KeyScope::Notice, KeyAction::AnswerOk, U"Enter/Esc OK"},
    // Dialogs, and every window but a message box.
    KeyBinding{{kEnter}, KeyScope::Dialog, KeyAction::Ok},
    KeyBinding{{kF5, kF6, kF7, kF8},
               KeyScope::Dialog,
               KeyAction::Trigger,
               U"F5-F8 ﾄﾘｶﾞｷｰ",
               {U"F5 F6 F7 F8", U"端末のﾄﾘｶﾞｷｰ229、230、233、234(押して離す)"}},
    KeyBinding{{kEscape}, KeyScope::Dialog, KeyAction::Close, U"Esc 閉じる"},
    KeyBinding{{kF5, kF6, kF7, kF8}, KeyScope::Unboxed, KeyAction::Trigger},
    KeyBinding{{kPaste}, KeyScope::Unboxed, KeyAction::Paste},
    KeyBinding{{kEscape}, KeyScope::Host, KeyAction::HostEscape, U"Esc 閉じる"},
    // Everywhere.
    KeyBinding{{kF1},
               KeyScope::Everywhere,
               KeyAction::OpenHelp,
               U"F1 ﾍﾙﾌﾟ",
               {U"F1", U"このﾍﾙﾌﾟ(ﾒｯｾｰｼﾞやﾀﾞｲｱﾛｸﾞの上でも。F1、Esc、Enterで閉じる、↑↓でｽｸﾛｰﾙ)"}},
    KeyBinding{{kMouse},
               KeyScope::Everywhere,
               KeyAction::Click,
               {},
               {U"ﾏｳｽ ｸﾘｯｸ", U"ﾎﾟｲﾝﾀの下の項目、ﾀﾌﾞ、ﾎﾞﾀﾝ、数値の▲▼"}},
    KeyBinding{{kCtrlC, kCtrlBackslash},
               KeyScope::Terminal,
               KeyAction::Signal,
               {},
               {U"Ctrl-C, Ctrl-\\", U"保存せずにすぐ終了"}},
    KeyBinding{{kCtrlZ},
               KeyScope::Terminal,
               KeyAction::Signal,
               {},
               {U"Ctrl-Z", U"一時停止して端末を戻す(fgで再開)"}},
};

// The row whose action `event` takes in `context`, or none.
const KeyBinding* BindingFor(const KeyContext& context, const InputEvent& event);
// Whether `row` is the one that acts in `context` for one of its keys.
bool Acts(const KeyBinding& row, const KeyContext& context);

}  // namespace terminal
