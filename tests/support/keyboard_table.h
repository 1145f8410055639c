#pragma once
// The keyboard as the platform's dialog manager has it, as rows of data: a key pressed in a known
// state of a sheet, and where the focus and the state stand after it. Each key is given as a
// terminal sends it and as an X server takes it (xdotool's key name), so that the same rows run
// on the stand-in through the terminal front-end's bytes and on the real controls through X key
// events. The sheets' pages are filled by KeyboardSheet below, the same on every runtime.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "tests/support/sheet_pages.h"
#include "tests/support/window_messages.h"

namespace test_support::keyboard {

struct KeyStroke {
  std::string_view bytes;  // what a terminal sends
  std::string_view xKey;   // what xdotool presses for it
};

inline constexpr KeyStroke kTab{"\t", "Tab"};
inline constexpr KeyStroke kShiftTab{"\x1b[Z", "shift+Tab"};
inline constexpr KeyStroke kUp{"\x1b[A", "Up"};
inline constexpr KeyStroke kDown{"\x1b[B", "Down"};
inline constexpr KeyStroke kRight{"\x1b[C", "Right"};
inline constexpr KeyStroke kLeft{"\x1b[D", "Left"};
inline constexpr KeyStroke kSpace{" ", "space"};
// Space opens a list in the terminal; on the real controls F4 drops a list down.
inline constexpr KeyStroke kOpenList{" ", "F4"};
inline constexpr KeyStroke kEnter{"\r", "Return"};
inline constexpr KeyStroke kEscape{"\x1b", "Escape"};
inline constexpr KeyStroke kBackspace{"\x7f", "BackSpace"};
inline constexpr KeyStroke kSix{"6", "6"};
// The terminal's page keys are the real sheet's Ctrl+Shift+Tab and Ctrl+Tab.
inline constexpr KeyStroke kPageUp{"\x1b[5~", "ctrl+shift+Tab"};
inline constexpr KeyStroke kPageDown{"\x1b[6~", "ctrl+Tab"};
inline constexpr KeyStroke kF5{"\x1b[15~", "F5"};
inline constexpr KeyStroke kF6{"\x1b[17~", "F6"};
inline constexpr KeyStroke kF7{"\x1b[18~", "F7"};
inline constexpr KeyStroke kF8{"\x1b[19~", "F8"};

// The keys that bring a row to its starting state.
struct Keys {
  std::array<KeyStroke, 8> keys{};
  size_t size = 0;
};
template <typename... Strokes>
constexpr Keys Lead(Strokes... strokes) {
  static_assert(sizeof...(strokes) <= 8);
  return Keys{{strokes...}, sizeof...(strokes)};
}

enum class Sheet : uint8_t {
  Tool,    // the tool's eight pages in tab order
  Groups,  // one page whose controls are split into groups (kGroupsTemplate)
};

// A page of controls in three groups, each starting at a control with WS_GROUP: A, B, a hidden
// C and the button D; E and F; a label, the field G without arrows and H.
inline constexpr int kGroupsTemplate = 900;
inline constexpr int kBoxA = 901, kBoxB = 902, kBoxC = 903, kButtonD = 904, kBoxE = 905,
                     kBoxF = 906, kFieldG = 907, kBoxH = 908;
inline constexpr uint32_t kShownStop = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP;
inline constexpr uint32_t kBox = kShownStop | ui::BS_AUTOCHECKBOX;
inline constexpr std::array<ui::ControlTemplate, 9> kGroupsControls{{
    {kBoxA, ui::ControlKind::Check, u"A", 4, 4, 40, 10, kBox | ui::WS_GROUP},
    {kBoxB, ui::ControlKind::Check, u"B", 4, 16, 40, 10, kBox},
    {kBoxC, ui::ControlKind::Check, u"C", 4, 28, 40, 10,
     ui::WS_CHILD | ui::WS_TABSTOP | ui::BS_AUTOCHECKBOX},
    {kButtonD, ui::ControlKind::Button, u"D", 4, 40, 40, 10, kShownStop},
    {kBoxE, ui::ControlKind::Check, u"E", 60, 4, 40, 10, kBox | ui::WS_GROUP},
    {kBoxF, ui::ControlKind::Check, u"F", 60, 16, 40, 10, kBox},
    {ui::kNoControlId, ui::ControlKind::Static, u"G", 4, 60, 10, 8,
     ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_GROUP},
    {kFieldG, ui::ControlKind::Edit, u"", 16, 58, 40, 12,
     kShownStop | ui::WS_BORDER | ui::ES_AUTOHSCROLL},
    {kBoxH, ui::ControlKind::Check, u"H", 4, 76, 40, 10, kBox},
}};
inline constexpr std::array<ui::DialogTemplate, 1> kGroupsDialogs{{
    {kGroupsTemplate, u"Groups", 132, 140, ui::WS_POPUP | ui::WS_CAPTION | ui::DS_SETFONT, 0,
     u"System", 9, kGroupsControls},
}};
inline const ui::Module kGroupsModule{kGroupsDialogs, {}, {}};

// One control's state after the key: a box "1" or "0", a list its selection (" open" added
// while it is dropped down), a field its text.
struct Probe {
  int id = 0;  // 0: nothing probed
  std::string_view state;
};

// A row where the real sheet and controls do otherwise than the stand-in: the name of its row in
// docs/windows.md, the keys that bring the row to its starting state there when the stand-in's do
// not, and where things stand there after the key when that differs.
struct OnRealControls {
  std::string_view difference;   // empty: both runtimes agree
  Keys lead = {};                // no keys: the row's own
  std::string_view window = {};  // empty: the row's own expectation
  int focus = ui::kNoControlId;
  std::string_view seen = {};
  Probe probe = {};
};

// The rows of docs/windows.md for where the real sheet and controls differ.
inline constexpr std::string_view kPastTheEnds =
    "Tab, Shift+Tab or an arrow past a page's first or last control";
inline constexpr std::string_view kListUpAtItsTop = "Up on a closed list's first entry";
inline constexpr std::string_view kArrowKeyOnANumber = "Up or Down in a field with arrows";
inline constexpr std::string_view kSheetOk = "the sheet's OK";
inline constexpr std::string_view kEscInAQuestion = "Esc in a question (Yes and No)";
inline constexpr std::string_view kPageKeyOnTheTabs =
    "a page key while the sheet's tabs have the focus";

struct Row {
  std::string_view name;
  Sheet sheet = Sheet::Tool;
  int page = 0;  // shown by a tap on its tab before the lead keys
  Keys lead = {};
  KeyStroke key;
  std::string_view window;     // "page N", "dialog", "box" or "closed" after the key
  int focus;                   // the control with the focus then; kNoControlId: none
  std::string_view seen = {};  // what the procedures saw from the key, "; " between messages
  Probe probe = {};
  OnRealControls realControls = {};
};

// Where things stand after a row's key, as the runs print it.
inline std::string Outcome(std::string_view window, int focus, const Probe& probe,
                           std::string_view seen) {
  std::string text = "window=" + std::string(window) + " focus=" + std::to_string(focus);
  if (probe.id != 0) {
    text += " " + std::to_string(probe.id) + "=" + std::string(probe.state);
  }
  return text + " seen: " + std::string(seen);
}

// What the probed control holds, in the rows' words: a box "1" or "0", a list its selection
// (" open" while it is dropped down), a field its text.
inline std::string Holds(const ui::ControlState& control, bool open) {
  switch (control.kind) {
    case ui::ControlKind::Check:
      return control.checked ? "1" : "0";
    case ui::ControlKind::List:
      return std::to_string(control.selection) + (open ? " open" : "");
    default:
      return text::ToUtf8(control.text);
  }
}

// The keys that bring the row to its starting state on the real sheet and controls.
inline const Keys& LeadOnRealControls(const Row& row) {
  return row.realControls.lead.size != 0 ? row.realControls.lead : row.lead;
}

// What the row expects on the real sheet and controls.
inline std::string ExpectedOnRealControls(const Row& row) {
  const OnRealControls& real = row.realControls;
  return real.window.empty() ? Outcome(row.window, row.focus, row.probe, row.seen)
                             : Outcome(real.window, real.focus, real.probe, real.seen);
}

namespace ids {
using namespace resources::code_options;
using namespace resources::others;
using namespace resources::read_keys;
using resources::read_codes::SymbologyBox;
}  // namespace ids

inline constexpr std::array kRows{
    // Tab and Shift+Tab: every control that takes the focus, round the end.
    Row{.name = "Tab: the next box",
        .key = kTab,
        .window = "page 0",
        .focus = ids::SymbologyBox(1)},
    Row{.name = "Shift+Tab on the first box: round to the last",
        .key = kShiftTab,
        .window = "page 0",
        .focus = ids::SymbologyBox(16),
        .realControls = {.difference = kPastTheEnds,
                         .window = "page 0",
                         .focus = ui::kNoControlId}},
    Row{.name = "Tab onto a field selects its text: a digit replaces it",
        .page = 1,
        .lead = Lead(kTab, kTab),
        .key = kSix,
        .window = "page 1",
        .focus = ids::kMinLengthField,
        .probe = {ids::kMinLengthField, "6"}},
    Row{.name = "Shift+Tab onto a field selects its text too",
        .page = 1,
        .lead = Lead(kTab, kTab, kTab, kTab, kShiftTab),
        .key = kSix,
        .window = "page 1",
        .focus = ids::kMaxLengthField,
        .probe = {ids::kMaxLengthField, "6"}},
    Row{.name = "Backspace clears the selected text",
        .page = 1,
        .lead = Lead(kTab, kTab),
        .key = kBackspace,
        .window = "page 1",
        .focus = ids::kMinLengthField,
        .probe = {ids::kMinLengthField, ""}},
    Row{.name = "Right ends the selection: a digit is added",
        .page = 1,
        .lead = Lead(kTab, kTab, kRight),
        .key = kSix,
        .window = "page 1",
        .focus = ids::kMinLengthField,
        .probe = {ids::kMinLengthField, "26"}},
    // Arrows on boxes and buttons: the next or previous control of the group.
    Row{.name = "Down on a box: the next box",
        .key = kDown,
        .window = "page 0",
        .focus = ids::SymbologyBox(1)},
    Row{.name = "Right on a box: the next box",
        .key = kRight,
        .window = "page 0",
        .focus = ids::SymbologyBox(1)},
    Row{.name = "Up on the first box: round to the last",
        .key = kUp,
        .window = "page 0",
        .focus = ids::SymbologyBox(16),
        .realControls = {.difference = kPastTheEnds,
                         .window = "page 0",
                         .focus = ui::kNoControlId}},
    Row{.name = "Left on the first box: round to the last",
        .key = kLeft,
        .window = "page 0",
        .focus = ids::SymbologyBox(16),
        .realControls = {.difference = kPastTheEnds,
                         .window = "page 0",
                         .focus = ui::kNoControlId}},
    Row{.name = "eight Downs from the first box reach Code93",
        .lead = Lead(kDown, kDown, kDown, kDown, kDown, kDown, kDown),
        .key = kDown,
        .window = "page 0",
        .focus = ids::SymbologyBox(8)},
    Row{.name = "Down passes over a hidden box",
        .page = 5,
        .lead = Lead(kDown),
        .key = kDown,
        .window = "page 5",
        .focus = ids::kRightKeyBox},
    Row{.name = "Down on the last box: round to the first",
        .page = 5,
        .lead = Lead(kShiftTab),
        .key = kDown,
        .window = "page 5",
        .focus = ids::kLeftTriggerBox,
        .realControls = {.difference = kPastTheEnds,
                         .lead = Lead(kTab, kTab, kTab, kTab, kTab, kTab),
                         .window = "page 5",
                         .focus = ui::kNoControlId}},
    Row{.name = "Down from a box onto the list after it",
        .page = 1,
        .key = kDown,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .probe = {ids::kSymbologyList, "0"}},
    Row{.name = "Down on a button: the next button",
        .page = 6,
        .key = kDown,
        .window = "page 6",
        .focus = ids::kRestoreDefaultsButton},
    Row{.name = "Up on the first button: round to the last",
        .page = 6,
        .key = kUp,
        .window = "page 6",
        .focus = ids::kDriverLogButton,
        .realControls = {.difference = kPastTheEnds,
                         .window = "page 6",
                         .focus = ui::kNoControlId}},
    // Within groups marked by WS_GROUP.
    Row{.name = "Down on the last of a group: round to its first",
        .sheet = Sheet::Groups,
        .lead = Lead(kTab, kTab),
        .key = kDown,
        .window = "page 0",
        .focus = kBoxA},
    Row{.name = "Up on the first of a group: round to its last",
        .sheet = Sheet::Groups,
        .key = kUp,
        .window = "page 0",
        .focus = kButtonD},
    Row{.name = "Down passes over a hidden box of the group",
        .sheet = Sheet::Groups,
        .lead = Lead(kTab),
        .key = kDown,
        .window = "page 0",
        .focus = kButtonD},
    Row{.name = "Right in the second group stays in it",
        .sheet = Sheet::Groups,
        .lead = Lead(kTab, kTab, kTab, kTab),
        .key = kRight,
        .window = "page 0",
        .focus = kBoxE},
    Row{.name = "Down into a field passes over the label and selects the text",
        .sheet = Sheet::Groups,
        .lead = Lead(kShiftTab, kDown),
        .key = kSix,
        .window = "page 0",
        .focus = kFieldG,
        .probe = {kFieldG, "6"},
        .realControls = {.difference = kPastTheEnds,
                         .lead = Lead(kTab, kTab, kTab, kTab, kTab, kTab, kDown),
                         .window = "page 0",
                         .focus = ui::kNoControlId,
                         .probe = {kFieldG, "ab"}}},
    // Lists keep their arrows, closed and open.
    Row{.name = "Down on a list: its next entry",
        .page = 1,
        .lead = Lead(kTab),
        .key = kDown,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .seen = "1 WM_COMMAND 1003 1",
        .probe = {ids::kSymbologyList, "1"}},
    Row{.name = "Right on a list: its next entry",
        .page = 1,
        .lead = Lead(kTab),
        .key = kRight,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .seen = "1 WM_COMMAND 1003 1",
        .probe = {ids::kSymbologyList, "1"}},
    Row{.name = "Left on a list: its previous entry",
        .page = 1,
        .lead = Lead(kTab, kDown),
        .key = kLeft,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .seen = "1 WM_COMMAND 1003 1",
        .probe = {ids::kSymbologyList, "0"}},
    Row{.name = "Up on a list's first entry: nothing",
        .page = 1,
        .lead = Lead(kTab),
        .key = kUp,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .probe = {ids::kSymbologyList, "0"},
        .realControls = {.difference = kListUpAtItsTop,
                         .window = "page 1",
                         .focus = ids::kSymbologyList,
                         .seen = "1 WM_COMMAND 1003 1",
                         .probe = {ids::kSymbologyList, "0"}}},
    Row{.name = "the list key opens the focused list",
        .page = 1,
        .lead = Lead(kTab),
        .key = kOpenList,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .probe = {ids::kSymbologyList, "0 open"}},
    Row{.name = "Down in an open list: its next entry",
        .page = 1,
        .lead = Lead(kTab, kOpenList),
        .key = kDown,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .seen = "1 WM_COMMAND 1003 1",
        .probe = {ids::kSymbologyList, "1 open"}},
    Row{.name = "Up in an open list: its previous entry",
        .page = 1,
        .lead = Lead(kTab, kOpenList, kDown),
        .key = kUp,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .seen = "1 WM_COMMAND 1003 1",
        .probe = {ids::kSymbologyList, "0 open"}},
    Row{.name = "Enter closes an open list, keeping its entry: not the sheet's OK",
        .page = 1,
        .lead = Lead(kTab, kOpenList, kDown),
        .key = kEnter,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .probe = {ids::kSymbologyList, "1"}},
    Row{.name = "Esc closes an open list: not the sheet's close button",
        .page = 1,
        .lead = Lead(kTab, kOpenList),
        .key = kEscape,
        .window = "page 1",
        .focus = ids::kSymbologyList,
        .probe = {ids::kSymbologyList, "0"}},
    // Fields with arrows: Up and Down are the arrows; Left and Right stay in the field.
    Row{.name = "Up on a field with arrows raises its number",
        .page = 1,
        .lead = Lead(kTab, kTab),
        .key = kUp,
        .window = "page 1",
        .focus = ids::kMinLengthField,
        .seen = "1 WM_VSCROLL 4 3 1065; 1 WM_VSCROLL 8 3 1065",
        .probe = {ids::kMinLengthField, "3"},
        .realControls = {.difference = kArrowKeyOnANumber,
                         .window = "page 1",
                         .focus = ids::kMinLengthField,
                         .seen = "1 WM_VSCROLL 4 3 1065",
                         .probe = {ids::kMinLengthField, "3"}}},
    Row{.name = "Down on a field with arrows lowers its number",
        .page = 1,
        .lead = Lead(kTab, kTab),
        .key = kDown,
        .window = "page 1",
        .focus = ids::kMinLengthField,
        .seen = "1 WM_VSCROLL 4 1 1065; 1 WM_VSCROLL 8 1 1065",
        .probe = {ids::kMinLengthField, "1"},
        .realControls = {.difference = kArrowKeyOnANumber,
                         .window = "page 1",
                         .focus = ids::kMinLengthField,
                         .seen = "1 WM_VSCROLL 4 1 1065",
                         .probe = {ids::kMinLengthField, "1"}}},
    Row{.name = "Left on a field with arrows stays there",
        .page = 1,
        .lead = Lead(kTab, kTab),
        .key = kLeft,
        .window = "page 1",
        .focus = ids::kMinLengthField,
        .probe = {ids::kMinLengthField, "2"}},
    // A field without arrows keeps every arrow.
    Row{.name = "Up on a field without arrows stays there",
        .sheet = Sheet::Groups,
        .lead = Lead(kShiftTab, kDown),
        .key = kUp,
        .window = "page 0",
        .focus = kFieldG,
        .probe = {kFieldG, "ab"},
        .realControls = {.difference = kPastTheEnds, .lead = Lead(kTab, kTab, kTab, kTab, kTab)}},
    Row{.name = "Down on a field without arrows ends the selection: a digit is added",
        .sheet = Sheet::Groups,
        .lead = Lead(kShiftTab, kDown, kDown),
        .key = kSix,
        .window = "page 0",
        .focus = kFieldG,
        .probe = {kFieldG, "ab6"},
        .realControls = {.difference = kPastTheEnds,
                         .lead = Lead(kTab, kTab, kTab, kTab, kTab, kDown)}},
    // Space, Enter and Esc.
    Row{.name = "Space ticks the focused box",
        .key = kSpace,
        .window = "page 0",
        .focus = ids::SymbologyBox(0),
        .seen = "0 WM_COMMAND 1013 0",
        .probe = {ids::SymbologyBox(0), "1"}},
    Row{.name = "Space pushes the focused button",
        .page = 6,
        .key = kSpace,
        .window = "dialog",
        .focus = ui::kNoControlId,
        .seen = "6 WM_COMMAND 1047 0; dlg WM_INITDIALOG"},
    Row{.name = "Enter pushes the focused button",
        .page = 6,
        .lead = Lead(kDown),
        .key = kEnter,
        .window = "box",
        .focus = ui::kNoControlId,
        .seen = "6 WM_COMMAND 1046 0"},
    Row{.name = "Enter elsewhere is the sheet's OK",
        .key = kEnter,
        .window = "closed",
        .focus = ui::kNoControlId,
        .seen = "0 PSN_APPLY",
        .realControls = {.difference = kSheetOk,
                         .window = "closed",
                         .focus = ui::kNoControlId,
                         .seen = "0 PSN_KILLACTIVE; 0 PSN_APPLY"}},
    Row{.name = "Esc is the sheet's close button",
        .key = kEscape,
        .window = "closed",
        .focus = ui::kNoControlId,
        .seen = "0 PSN_QUERYCANCEL"},
    Row{.name = "Enter in a question is Yes",
        .page = 6,
        .lead = Lead(kDown, kSpace),
        .key = kEnter,
        .window = "page 6",
        .focus = ids::kRestoreDefaultsButton,
        .seen = "answer 6"},
    Row{.name = "Esc in a question is No",
        .page = 6,
        .lead = Lead(kDown, kSpace),
        .key = kEscape,
        .window = "page 6",
        .focus = ids::kRestoreDefaultsButton,
        .seen = "answer 7",
        .realControls = {.difference = kEscInAQuestion,
                         .window = "page 6",
                         .focus = ids::kRestoreDefaultsButton,
                         .seen = "answer 2"}},
    // The sheet's pages, round from the last to the first.
    Row{.name = "PgUp on the first page: round to the last",
        .key = kPageUp,
        .window = "page 7",
        .focus = ui::kNoControlId,
        .seen = "0 PSN_KILLACTIVE; 7 WM_INITDIALOG; 7 PSN_SETACTIVE"},
    Row{.name = "PgDn on the last page: round to the first",
        .page = 7,
        .key = kPageDown,
        .window = "page 0",
        .focus = ids::SymbologyBox(0),
        .seen = "7 PSN_KILLACTIVE; 0 PSN_SETACTIVE",
        .realControls = {.difference = kPageKeyOnTheTabs,
                         .window = "page 0",
                         .focus = ui::kNoControlId,
                         .seen = "7 PSN_KILLACTIVE; 0 PSN_SETACTIVE"}},
    Row{.name = "PgDn: the next page, on its first control",
        .lead = Lead(kTab),
        .key = kPageDown,
        .window = "page 1",
        .focus = ids::kReadEnabledBox,
        .seen = "0 PSN_KILLACTIVE; 1 WM_INITDIALOG; 1 PSN_SETACTIVE"},
    // The calibration dialog: the trigger keys, and its OK and Cancel.
    Row{.name = "F5 in the calibration dialog: trigger key 229",
        .page = 6,
        .lead = Lead(kSpace),
        .key = kF5,
        .window = "dialog",
        .focus = ui::kNoControlId,
        .seen = "dlg WM_KEYDOWN 229; dlg WM_KEYUP 229"},
    Row{.name = "F6 in the calibration dialog: trigger key 230",
        .page = 6,
        .lead = Lead(kSpace),
        .key = kF6,
        .window = "dialog",
        .focus = ui::kNoControlId,
        .seen = "dlg WM_KEYDOWN 230; dlg WM_KEYUP 230"},
    Row{.name = "F7 in the calibration dialog: trigger key 233",
        .page = 6,
        .lead = Lead(kSpace),
        .key = kF7,
        .window = "dialog",
        .focus = ui::kNoControlId,
        .seen = "dlg WM_KEYDOWN 233; dlg WM_KEYUP 233"},
    Row{.name = "F8 in the calibration dialog: trigger key 234",
        .page = 6,
        .lead = Lead(kSpace),
        .key = kF8,
        .window = "dialog",
        .focus = ui::kNoControlId,
        .seen = "dlg WM_KEYDOWN 234; dlg WM_KEYUP 234"},
    Row{.name = "Tab in the calibration dialog: nothing to move to",
        .page = 6,
        .lead = Lead(kSpace),
        .key = kTab,
        .window = "dialog",
        .focus = ui::kNoControlId},
    Row{.name = "Enter in the calibration dialog is its OK",
        .page = 6,
        .lead = Lead(kSpace),
        .key = kEnter,
        .window = "page 6",
        .focus = ids::kCalibrationButton,
        .seen = "dlg WM_COMMAND 1 0; dialog 1"},
    Row{.name = "Esc in the calibration dialog is its Cancel",
        .page = 6,
        .lead = Lead(kSpace),
        .key = kEscape,
        .window = "page 6",
        .focus = ids::kCalibrationButton,
        .seen = "dlg WM_COMMAND 2 0; dialog 2"},
};

// The rows' pages: lists with a few entries, numbers with their ranges, a hidden box on the Read
// keys page, buttons on the Others page that open the calibration dialog, a question and a
// notice. Records what the procedures see while Record(true) holds, page by page index.
class KeyboardSheet {
 public:
  explicit KeyboardSheet(ui::Runtime& runtime) : runtime_(runtime) {}

  std::vector<ui::PageSpec> Pages(Sheet sheet) {
    std::vector<ui::PageSpec> pages;
    if (sheet == Sheet::Groups) {
      pages.push_back(Page(kGroupsModule, kGroupsTemplate, 0));
      return pages;
    }
    for (size_t i = 0; i < kSheetTemplates.size(); ++i) {
      pages.push_back(Page(resources::SkvsetModule(), kSheetTemplates[i], static_cast<int>(i)));
    }
    return pages;
  }

  void Record(bool on) { recording_ = on; }
  // What was seen, "; " between messages.
  const std::string& seen() const { return seen_; }

 private:
  ui::PageSpec Page(const ui::Module& module, int templateId, int index) {
    return PageOf(module, templateId,
                  [this, templateId, index](ui::Hwnd hwnd, uint32_t m, uintptr_t w, intptr_t l) {
                    See(std::to_string(index) + " " + DescribeInput(m, w, l));
                    if (m == ui::WM_INITDIALOG) {
                      Fill(templateId, hwnd);
                    } else if (templateId == resources::kOthersTemplate && m == ui::WM_COMMAND &&
                               ui::HighWord(w) == ui::BN_CLICKED) {
                      Push(hwnd, ui::LowWord(w));
                    }
                    return 0;
                  });
  }

  void See(const std::string& line) {
    if (!recording_ || line.back() == ' ') {
      return;  // activation and the like are not what the rows are about
    }
    seen_ += (seen_.empty() ? "" : "; ") + line;
  }

  void List(ui::Hwnd page, int id, std::initializer_list<std::u16string_view> items) {
    for (std::u16string_view item : items) {
      runtime_.ListAppend(page, id, item);
    }
    runtime_.ListSelect(page, id, 0);
  }

  void Number(ui::Hwnd page, int id, int low, int high, int position) {
    runtime_.SetUpDownRange(page, id, low, high);
    runtime_.SetUpDownPos(page, id, position);
  }

  void Fill(int templateId, ui::Hwnd page) {
    using namespace resources;
    switch (templateId) {
      case kCodeOptionsTemplate:
        List(page, code_options::kSymbologyList, {u"Code39", u"NW-7", u"Code93"});
        Number(page, code_options::kMinLengthSpin, 1, 52, 2);
        Number(page, code_options::kMaxLengthSpin, 1, 52, 52);
        List(page, code_options::kOutputFormatList, {u"A", u"B"});
        List(page, code_options::kCheckCharModeList, {u"A", u"B"});
        return;
      case kScannerOperationTemplate:
        for (int id :
             {scanner_operation::kReadModeList, scanner_operation::kSwingAngleList,
              scanner_operation::kLaserFocusList, scanner_operation::kOutputDestinationList,
              scanner_operation::kSuffixCodeList, scanner_operation::kDecodeLevelList,
              scanner_operation::kReadMethodList, scanner_operation::kFilterModeList}) {
          List(page, id, {u"A", u"B"});
        }
        for (int id :
             {scanner_operation::kVerifyCountArrows, scanner_operation::kReadCountArrows,
              scanner_operation::kReadTimeoutArrows, scanner_operation::kFilterStartArrows}) {
          Number(page, id, 1, 9, 1);
        }
        return;
      case kScannerOperation2Template:
        List(page, scanner_operation2::kGainList, {u"A", u"B"});
        List(page, scanner_operation2::kLearningList, {u"A", u"B"});
        return;
      case kReadNotificationTemplate:
        for (int id : {read_notification::kLedList, read_notification::kBuzzerList,
                       read_notification::kVibratorList}) {
          List(page, id, {u"A", u"B"});
        }
        return;
      case kReadKeysTemplate:
        runtime_.ShowControl(page, read_keys::kLeftKeyBox, false);
        return;
      case kGroupsTemplate:
        runtime_.SetText(page, kFieldG, u"ab");
        return;
      default:
        return;
    }
  }

  // A button of the Others page.
  void Push(ui::Hwnd page, int id) {
    switch (id) {
      case resources::others::kCalibrationButton: {
        const intptr_t result = runtime_.DialogBox(
            resources::kCalibrationTemplate, page,
            [this](ui::Hwnd dialog, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
              See("dlg " + DescribeInput(m, w, l));
              if (m == ui::WM_COMMAND &&
                  (ui::LowWord(w) == ui::IDOK || ui::LowWord(w) == ui::IDCANCEL)) {
                runtime_.EndDialog(dialog, ui::LowWord(w));
                return 1;
              }
              return 0;
            },
            0);
        See("dialog " + std::to_string(result));
        return;
      }
      case resources::others::kRestoreDefaultsButton:
        See("answer " + std::to_string(runtime_.MessageBox(page, u"?", u"Q", ui::MB_YESNO)));
        return;
      case resources::others::kDriverLogButton:
        See("answer " + std::to_string(runtime_.MessageBox(page, u"!", u"N", ui::MB_OK)));
        return;
      default:
        return;
    }
  }

  ui::Runtime& runtime_;
  bool recording_ = false;
  std::string seen_;
};

}  // namespace test_support::keyboard
