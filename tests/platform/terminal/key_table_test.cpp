// Keys and clicks, as the terminal sends them, to what the page, dialog or message box sees.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/keys.h"
#include "platform/ui/terminal/terminal_front_end.h"
#include "platform/ui/ui.h"
#include "tests/support/sheet_pages.h"
#include "tests/support/step_front_end.h"
#include "tests/support/window_messages.h"

namespace terminal_test {
namespace {

using namespace ui;
using Log = std::vector<std::string>;

// A control has to be both visible and a tab stop for Tab to reach it. Controls given WS_TABSTOP
// without WS_VISIBLE below are there to be skipped.
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kStyle = WS_POPUP | WS_CAPTION | DS_SETFONT;

// The array order is the tab order: Tab goes 10, 12, 13, 15, 16, and Shift-Tab from 10 wraps to
// 16. The up-down 14 has no WS_TABSTOP and must stay right after field 13, since UDS_AUTOBUDDY
// pairs it with the control before it and UDS_SETBUDDYINT writes its position there as text. The
// mouse cases count on the positions too: Click(3, 4) has to land on 10 and Click(30, 4) on 12.
constexpr std::array<ControlTemplate, 8> kFirstPage{{
    {10, ControlKind::Check, u"Enable", 3, 9, 43, 10, kShown | BS_AUTOCHECKBOX},
    {11, ControlKind::Check, u"Hidden", 3, 20, 43, 10, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX},
    {12, ControlKind::List, u"", 49, 7, 81, 42, kShown | CBS_DROPDOWNLIST | WS_VSCROLL},
    {13, ControlKind::Edit, u"", 10, 40, 30, 12, kShown | WS_BORDER | ES_AUTOHSCROLL},
    {14, ControlKind::UpDown, u"", 40, 40, 10, 12,
     WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS},
    {15, ControlKind::Button, u"Ask", 10, 60, 40, 10, kShown},
    {16, ControlKind::Button, u"Dialog", 60, 60, 40, 10, kShown},
    {kNoControlId, ControlKind::Static, u"label", 10, 80, 40, 8, WS_CHILD | WS_VISIBLE},
}};

// Hidden control 20 comes first on purpose: a change to this page must put the focus on 21, the
// first tab stop that shows, not simply on the first tab stop.
constexpr std::array<ControlTemplate, 2> kSecondPage{{
    {20, ControlKind::Check, u"Hidden first", 3, 9, 43, 10, WS_CHILD | WS_TABSTOP},
    {21, ControlKind::Check, u"Second", 3, 20, 43, 10, kShown | BS_AUTOCHECKBOX},
}};

// With no tab stop here the focus has nowhere to go. Enter and Esc still have to arrive as
// WM_COMMAND 1 and 2, though the template holds no button with those ids.
constexpr std::array<ControlTemplate, 1> kDialogControls{{
    {kNoControlId, ControlKind::Static, u"Press a trigger key", 10, 48, 114, 31,
     WS_CHILD | WS_VISIBLE},
}};

// Run() finds the pages as 300 + i, so their ids must stay consecutive and in page order; 400 is
// the one Page() opens from button 16.
constexpr std::array<DialogTemplate, 3> kTemplates{{
    {300, u"P0", 132, 140, kStyle, 0, u"System", 9, kFirstPage},
    {301, u"P1", 132, 140, kStyle, 0, u"System", 9, kSecondPage},
    {400, u"Dlg", 135, 156, kStyle, 0, u"System", 9, kDialogControls},
}};

const Module kModule{kTemplates, {}, {}};

// Runs the two-page sheet with the terminal front-end's key handling fed from `bytes` (read by
// read, then the Esc delay); the log holds what the procedures saw after the sheet first
// showed, then one line on where things ended when the input ran out ("end: closed" when the
// sheet closed before).
class Harness : public FrontEnd {
 public:
  // All the bytes count as a single read; the cases that split a sequence over reads use the other
  // constructor.
  explicit Harness(std::string_view bytes)
      : Harness(std::vector<std::string>{std::string(bytes)}) {}
  // Decodes the whole input before any window exists, so the cases test the decoder and the
  // front-end in turn. One decoder takes the reads one after another, which lets a sequence begun
  // in one read be completed by the next, as with "\x1b[2" and then "00~".
  explicit Harness(const std::vector<std::string>& reads) {
    terminal::KeyDecoder decoder;
    std::vector<terminal::InputEvent> decoded;
    for (const std::string& read : reads) {
      decoder.Feed(read, decoded);
    }
    // A lone Esc at the very end might still be the start of a sequence, and only the delay
    // settles that it is the key. The cases that end in "\x1b" depend on this call.
    decoder.Timeout(decoded);
    events_.assign(decoded.begin(), decoded.end());
    runtime_.SetFrontEnd(this);
  }

  // Meant for one call per Harness, as started_, ended_ and the event queue are not reset.
  // PropertySheet returns only when the sheet is gone, so the local `pages` outlives the use the
  // header makes of its pointer.
  Log Run() {
    std::array<PageSpec, 2> pages{};
    // The lambda copies `i`, because it is called long after this loop has ended; the index then
    // tells the two pages apart in the log.
    for (int i = 0; i < 2; ++i) {
      pages[static_cast<size_t>(i)] = test_support::PageOf(
          kModule, 300 + i, [this, i](Hwnd hwnd, uint32_t m, uintptr_t w, intptr_t l) {
            return Page(i, hwnd, m, w, l);
          });
    }
    // The 2 is the number of entries in `pages` and has to change with it; the 0 after it is the
    // index of the page shown first.
    SheetHeader header{40, PSH_PROPSHEETPAGE, kNoWindow, &kModule, 0, u"Sheet", 2,
                       0,  pages.data(),      nullptr};
    runtime_.PropertySheet(header);
    // End() has already written its line if the input ran out, so a log gets one "end:" line
    // either way.
    if (!ended_) {
      log_.push_back("end: closed");
    }
    return log_;
  }

  // Hands over one event per call. A message box or dialog opened on the way waits through this
  // same method, so it draws on the same queue: in "\t\t\t n" the space opens the box and the n
  // answers it.
  bool WaitForInput(Runtime& runtime) override {
    // The first wait means the sheet is up. Clearing here drops what its creation logged, which is
    // why no case expects "0 WM_INITDIALOG", while page 1 and the dialog, created later, do show
    // theirs.
    if (!started_) {
      started_ = true;
      log_.clear();
    }
    if (events_.empty()) {
      End();
      return false;
    }
    // The event is copied and taken off the queue before it is handled. Should handling it open a
    // window that waits for input, the nested call then finds the next event and not this one
    // again.
    terminal::InputEvent event = events_.front();
    events_.pop_front();
    terminal_.HandleEvent(runtime, event);
    return true;
  }

 private:
  // Procedure of both pages. It returns 0 throughout, which to a property sheet's notifications
  // means no objection: PSN_KILLACTIVE lets the page go, and PSN_APPLY and PSN_QUERYCANCEL let the
  // sheet close.
  intptr_t Page(int index, Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Logged before anything is done about the message, so the WM_COMMAND line stands ahead of the
    // lines of the box or dialog it opens.
    Record(std::to_string(index) + " ", message, wParam, lParam);
    // Sets the state the expected end lines start from: sel=0 edit=3 pos=3. The range 0 to 9
    // matters as well: typing 5 over the 3 moves the position to 5, but a field reading 35 is out
    // of range and leaves pos=3.
    if (index == 0 && message == WM_INITDIALOG) {
      first_ = hwnd;
      for (const char16_t* item : {u"a", u"b", u"c"}) {
        runtime_.ListAppend(hwnd, 12, item);
      }
      runtime_.ListSelect(hwnd, 12, 0);
      runtime_.SetUpDownRange(hwnd, 14, 0, 9);
      runtime_.SetUpDownPos(hwnd, 14, 3);
    }
    // The low word of wParam is the control's id and the high word the notification code, 0 for a
    // button's click. The box is modal, so the answer is logged once it has closed: 6 is IDYES, 7
    // is IDNO.
    if (message == WM_COMMAND && LowWord(wParam) == 15) {
      int answer = runtime_.MessageBox(hwnd, u"Save?", u"T", MB_YESNO);
      log_.push_back("answer " + std::to_string(answer));
    }
    // The inner procedure logs under "dlg " between this WM_COMMAND and the "dialog" line. That
    // line shows the value given to EndDialog: 1 for OK, 2 for Cancel.
    if (message == WM_COMMAND && LowWord(wParam) == 16) {
      intptr_t result = runtime_.DialogBox(
          400, hwnd,
          [this](Hwnd dialog, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            Record("dlg ", m, w, l);
            // Nothing else ends the dialog here, so other keys leave it open and the following
            // events still go to it.
            if (m == WM_COMMAND && (LowWord(w) == IDOK || LowWord(w) == IDCANCEL)) {
              runtime_.EndDialog(dialog, LowWord(w));
              return 1;
            }
            return 0;
          },
          0);
      log_.push_back("dialog " + std::to_string(result));
    }
    return 0;
  }

  void Record(const std::string& who, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Activation, destruction and the like are not what these cases are about.
    std::string text = test_support::DescribeInput(message, wParam, lParam);
    // An empty text is a message the cases leave out. Nothing is logged after End(), so the
    // windows' closing adds no lines. Before the first wait only WM_INITDIALOG passes, and the
    // clear in WaitForInput drops that too.
    if (!ended_ && !text.empty() && (started_ || message == WM_INITDIALOG)) {
      log_.push_back(who + text);
    }
  }

  // Describes where the input left things. Several nested waits may each find the queue empty, so
  // calls after the first do nothing.
  void End() {
    if (ended_) {
      return;
    }
    // Set before the state is read, which silences Record() from this point on.
    ended_ = true;
    WindowState active = runtime_.Inspect(runtime_.ActiveWindow());
    std::string line = "end:";
    // The active window tells what was on top; a page number is given only for the sheet, and
    // whatever is neither sheet nor dialog reads as a box.
    if (active.kind == WindowKind::Sheet) {
      line += " page=" + std::to_string(active.currentPage);
    } else {
      line += active.kind == WindowKind::Dialog ? " dialog" : " box";
    }
    // The grid itself is never looked at; the drawing is done so that view() is up to date with
    // the last event.
    terminal::Grid screen(80, 24);
    terminal_.Draw(runtime_, screen);  // as the next wait would, before it reads the keys
    const terminal::ViewState& view = terminal_.view();
    // The view holds an index into the window's controls, while the cases name ids, hence the
    // lookup. -1 stands for no focus.
    int focus = -1;
    if (view.focusWindow != kNoWindow && view.focusIndex >= 0) {
      focus = runtime_.Inspect(view.focusWindow).controls[static_cast<size_t>(view.focusIndex)].id;
    }
    // Read from page 0 whichever page shows, so a line with page=1 still carries c10, sel, edit
    // and pos of the first page. Copying char by char is enough for the ASCII text the cases type.
    std::u16string field = runtime_.GetText(first_, 13);
    std::string text(field.begin(), field.end());
    line += " focus=" + std::to_string(focus) +
            " c10=" + std::to_string(runtime_.IsButtonChecked(first_, 10)) +
            " sel=" + std::to_string(runtime_.ListSelection(first_, 12)) + " edit=" + text +
            " pos=" + std::to_string(runtime_.GetUpDownPos(first_, 14)) +
            (view.openList >= 0 ? " open" : "");
    log_.push_back(line);
  }

  Runtime runtime_{kModule};
  // The code under test. The Harness is the front-end the runtime knows; it only passes events on
  // to this one.
  terminal::TerminalFrontEnd terminal_;
  std::deque<terminal::InputEvent> events_;
  // Page 0's window, set by its WM_INITDIALOG; End() needs it to read the controls.
  Hwnd first_ = kNoWindow;
  Log log_;
  bool started_ = false;
  bool ended_ = false;
};

// Used only for the failure message, where a log is easier to compare with one entry to a line.
std::string Joined(const Log& log) {
  std::string out;
  for (const std::string& line : log) {
    out += "  " + line + "\n";
  }
  return out;
}

// Mouse presses: columns and rows from 1, as the terminal reports them.
std::string Click(int col, int row) {
  // The SGR mouse report: button 0 is the left one and a final M a press, so Click(3, 4) gives
  // "\x1b[<0;3;4M". A final m would be a release.
  return "\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "M";
}

TEST(TerminalKeys, InputToRuntimeEvents) {
  // The end line of an untouched sheet; a case expecting this alone asserts that its input had no
  // effect.
  const std::string start = "end: page=0 focus=10 c10=0 sel=0 edit=3 pos=3";
  struct Case {
    const char* name;
    std::string bytes;
    Log log;
  };
  // In "0 WM_VSCROLL 4 5 14" come the page, the scroll code, the new position and the control;
  // code 8 then ends the scroll. Three clicks, up, up, down, thus take 3 to 4, 5 and back to 4.
  // The typing case goes 3, 35 after the arrow, then 350 after the click undoes Tab's selection.
  // Some literals are cut in two, as "\x7f" "6", because a hex escape would swallow the digit or
  // letter after it.
  const std::vector<Case> cases{
      {"space toggles the focused box",
       " ",
       {"0 WM_COMMAND 10 0", "end: page=0 focus=10 c10=1 sel=0 edit=3 pos=3"}},
      {"a letter on a box does nothing", "a", {start}},
      {"tab skips the hidden box, down selects the next entry",
       "\t\x1b[B",
       {"0 WM_COMMAND 12 1", "end: page=0 focus=12 c10=0 sel=1 edit=3 pos=3"}},
      {"up at the first entry does nothing",
       "\t\x1b[A",
       {"end: page=0 focus=12 c10=0 sel=0 edit=3 pos=3"}},
      {"space opens the focused list",
       "\t ",
       {"end: page=0 focus=12 c10=0 sel=0 edit=3 pos=3 open"}},
      {"space, enter and esc close the list it opened; down still selects",
       "\t \x1b[B \x1b[B \r \x1b",
       {"0 WM_COMMAND 12 1", "0 WM_COMMAND 12 1", "end: page=0 focus=12 c10=0 sel=2 edit=3 pos=3"}},
      {"any other key closes an open list and acts as usual",
       "\t \t",
       {"end: page=0 focus=13 c10=0 sel=0 edit=3 pos=3"}},
      {"a trigger key leaves an open list open",
       "\t \x1b[15~",
       {"0 WM_KEYDOWN 229", "0 WM_KEYUP 229",
        "end: page=0 focus=12 c10=0 sel=0 edit=3 pos=3 open"}},
      {"up on the field presses its up arrow",
       "\t\t\x1b[A",
       {"0 WM_VSCROLL 4 4 14", "0 WM_VSCROLL 8 4 14",
        "end: page=0 focus=13 c10=0 sel=0 edit=4 pos=4"}},
      {"down on the field presses its down arrow",
       "\t\t\x1bOB",
       {"0 WM_VSCROLL 4 2 14", "0 WM_VSCROLL 8 2 14",
        "end: page=0 focus=13 c10=0 sel=0 edit=2 pos=2"}},
      {"typing replaces the text Tab selected",
       "\t\t5",
       {"end: page=0 focus=13 c10=0 sel=0 edit=5 pos=5"}},
      {"after an arrow or a click typing adds to the text",
       "\t\t\x1b[D5\x1b[Z\t" + Click(6, 8) + "0",
       {"end: page=0 focus=13 c10=0 sel=0 edit=350 pos=3"}},
      {"backspace edits the field",
       "\t\t\x7f\x7f"
       "6",
       {"end: page=0 focus=13 c10=0 sel=0 edit=6 pos=6"}},
      {"shift-tab wraps to the last tab stop",
       "\x1b[Z\x1b[Z y",
       {"0 WM_COMMAND 15 0", "answer 6", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"n is No",
       "\t\t\t n",
       {"0 WM_COMMAND 15 0", "answer 7", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"enter is the default Yes",
       "\t\t\t \r",
       {"0 WM_COMMAND 15 0", "answer 6", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"esc is No",
       "\t\t\t \x1b",
       {"0 WM_COMMAND 15 0", "answer 7", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"other keys in a box do nothing",
       "\t\t\t x\t\x1b[6~\x1b[15~Y",
       {"0 WM_COMMAND 15 0", "answer 6", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"pgdn leaves the page; focus on the first shown tab stop",
       "\x1b[6~",
       {"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE",
        "end: page=1 focus=21 c10=0 sel=0 edit=3 pos=3"}},
      {"pgup on the first page goes round to the last",
       "\x1b[5~",
       {"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE",
        "end: page=1 focus=21 c10=0 sel=0 edit=3 pos=3"}},
      {"pgdn on the last page goes round to the first",
       "\x1b[6~\x1b[6~",
       {"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE", "1 PSN_KILLACTIVE",
        "0 PSN_SETACTIVE", start}},
      {"a page shown again starts on its first tab stop",
       "\t\t\x1b[6~\x1b[5~",
       {"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE", "1 PSN_KILLACTIVE",
        "0 PSN_SETACTIVE", start}},
      {"F5 to F8 are the trigger keys",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~",
       {"0 WM_KEYDOWN 229", "0 WM_KEYUP 229", "0 WM_KEYDOWN 230", "0 WM_KEYUP 230",
        "0 WM_KEYDOWN 233", "0 WM_KEYUP 233", "0 WM_KEYDOWN 234", "0 WM_KEYUP 234", start}},
      {"other function keys do nothing", "\x1b[11~\x1b[24~\x1b[2~", {start}},
      {"enter is the sheet's OK", "\r", {"0 PSN_APPLY", "end: closed"}},
      {"enter on a focused button pushes it",
       "\t\t\t\rn",
       {"0 WM_COMMAND 15 0", "answer 7", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"enter on a field is the sheet's OK", "\t\t\r", {"0 PSN_APPLY", "end: closed"}},
      {"F1 opens the help; nothing reaches the sheet until it closes",
       "\x1bOP \t\x1b[6~\x1b[15~y\x1b[B\x1b[A" + Click(3, 4) + "\x1bOP\x1bOP\x1b\x1bOP\r\t",
       {"end: page=0 focus=12 c10=0 sel=0 edit=3 pos=3"}},
      {"esc is the sheet's close button", "\x1b", {"0 PSN_QUERYCANCEL", "end: closed"}},
      {"Alt and a letter is not Esc",
       "\x1bo\x1b"
       "a",
       {start}},
      {"trigger key and enter in a dialog",
       "\x1b[Z \x1b[15~\r",
       {"0 WM_COMMAND 16 0", "dlg WM_INITDIALOG", "dlg WM_KEYDOWN 229", "dlg WM_KEYUP 229",
        "dlg WM_COMMAND 1 0", "dialog 1", "end: page=0 focus=16 c10=0 sel=0 edit=3 pos=3"}},
      {"esc in a dialog is Cancel",
       "\x1b[Z \x1b",
       {"0 WM_COMMAND 16 0", "dlg WM_INITDIALOG", "dlg WM_COMMAND 2 0", "dialog 2",
        "end: page=0 focus=16 c10=0 sel=0 edit=3 pos=3"}},
      {"a dialog without tab stops ignores tab, space and pages",
       "\x1b[Z \t \x1b[6~\x1b[B\r",
       {"0 WM_COMMAND 16 0", "dlg WM_INITDIALOG", "dlg WM_COMMAND 1 0", "dialog 1",
        "end: page=0 focus=16 c10=0 sel=0 edit=3 pos=3"}},
      {"click on a box",
       Click(3, 4),
       {"0 WM_COMMAND 10 0", "end: page=0 focus=10 c10=1 sel=0 edit=3 pos=3"}},
      {"click opens a list, click on an entry chooses it",
       Click(30, 4) + Click(30, 8),
       {"0 WM_COMMAND 12 1", "end: page=0 focus=12 c10=0 sel=2 edit=3 pos=3"}},
      {"a list opened stays open",
       Click(30, 4),
       {"end: page=0 focus=12 c10=0 sel=0 edit=3 pos=3 open"}},
      {"up and down in an open list choose, enter closes it",
       Click(30, 4) + "\x1b[B\x1b[B\r",
       {"0 WM_COMMAND 12 1", "0 WM_COMMAND 12 1", "end: page=0 focus=12 c10=0 sel=2 edit=3 pos=3"}},
      {"a click outside an open list only closes it",
       Click(30, 4) + Click(3, 4),
       {"end: page=0 focus=12 c10=0 sel=0 edit=3 pos=3"}},
      {"clicks on the arrows",
       Click(21, 8) + Click(21, 8) + Click(22, 8),
       {"0 WM_VSCROLL 4 4 14", "0 WM_VSCROLL 8 4 14", "0 WM_VSCROLL 4 5 14", "0 WM_VSCROLL 8 5 14",
        "0 WM_VSCROLL 4 4 14", "0 WM_VSCROLL 8 4 14",
        "end: page=0 focus=13 c10=0 sel=0 edit=4 pos=4"}},
      {"click on a tab",
       Click(5, 2),
       {"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE",
        "end: page=1 focus=21 c10=0 sel=0 edit=3 pos=3"}},
      {"click on the caption's OK", Click(72, 1), {"0 PSN_APPLY", "end: closed"}},
      {"click on the caption's close button", Click(77, 1), {"0 PSN_QUERYCANCEL", "end: closed"}},
      {"click on a message box button",
       "\t\t\t " + Click(42, 13),
       {"0 WM_COMMAND 15 0", "answer 7", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"clicks on the page below a message box do nothing",
       "\t\t\t " + Click(3, 4) + "n",
       {"0 WM_COMMAND 15 0", "answer 7", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"releases, other buttons and the wheel do nothing",
       "\x1b[<0;3;4m\x1b[<2;3;4M\x1b[<64;3;4M",
       {start}},
  };
  // Each case gets a new Harness, so no state carries over. The whole log is compared, so an
  // unexpected extra message fails a case as surely as a lost one.
  for (const Case& c : cases) {
    Harness harness(c.bytes);
    Log log = harness.Run();
    EXPECT_EQ(log, c.log) << c.name << "\ngot:\n" << Joined(log) << "want:\n" << Joined(c.log);
  }
}

// A paste is text for the focused field and nothing else: none of its bytes acts as a key, on
// a field, a control without text, an open list, a message box or a dialog.
TEST(TerminalKeys, APasteIsTextNeverKeys) {
  const std::string start = "end: page=0 focus=10 c10=0 sel=0 edit=3 pos=3";
  // Stops short of the field's text, so that a case appends its own: field + "35 pos=3" is the old
  // 3 with a pasted 5 behind it.
  const std::string field = "end: page=0 focus=13 c10=0 sel=0 edit=";
  struct Case {
    const char* name;
    // One string per read, so that a case can cut the paste or its markers anywhere.
    std::vector<std::string> reads;
    Log log;
  };
  // A paste stands between "\x1b[200~" and "\x1b[201~". In the case with a key's sequence inside,
  // dropping the controls leaves "1" and "[6~", so the field reads "31[6~", which is no number,
  // and the position stays 3. Several cases go on with a key after the end marker, to show that
  // keys act again.
  const std::vector<Case> cases{
      {"into the field after its text, its line breaks no Enter",
       {"\t\t\x1b[C\x1b[200~5\n\r\n\x1b[201~"},
       {field + "35 pos=3"}},
      {"over the text that Tab selected: it replaces it",
       {"\t\t\x1b[200~5\n\x1b[201~"},
       {field + "5 pos=5"}},
      {"of nothing but controls: the selected text stays",
       {"\t\t\x1b[200~\r\n\x1b[201~\x1b[C7"},
       {field + "37 pos=3"}},
      {"a number pasted in range is the arrows' position",
       {"\t\t\x7f\x1b[200~7\x1b[201~"},
       {field + "7 pos=7"}},
      {"Tab, Esc, Backspace and other controls dropped, a key's sequence is text",
       {"\t\t\x1b[C\x1b[200~\t1\x1b\x7f\x01\x1b[6~\x1b[201~"},
       {field + "31[6~ pos=3"}},
      {"split over reads, its markers too",
       {"\t\t\x7f\x1b[2", "00~", "6", "\r\x1b[20", "1~"},
       {field + "6 pos=6"}},
      {"keys typed after it join it, and act again",
       {"\t\t\x1b[C\x1b[200~4\x1b[201~5\t"},
       {"end: page=0 focus=15 c10=0 sel=0 edit=345 pos=3"}},
      {"never ended: nothing of it goes in or acts",
       {"\t\t\x1b[200~5\r", "\x1b"},
       {field + "3 pos=3"}},
      {"on a check box: no tick, no OK", {"\x1b[200~ \r\x1b[201~"}, {start}},
      {"on a button: not pushed",
       {"\t\t\t\x1b[200~ \r\x1b[201~"},
       {"end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"on an open list: no entry chosen, the list stays open",
       {"\t \x1b[200~ \x1b[B\r\x1b[201~"},
       {"end: page=0 focus=12 c10=0 sel=0 edit=3 pos=3 open"}},
      {"in a question: no answer",
       {"\t\t\t \x1b[200~y\r\x1b[201~n"},
       {"0 WM_COMMAND 15 0", "answer 7", "end: page=0 focus=15 c10=0 sel=0 edit=3 pos=3"}},
      {"in a dialog without a field: no trigger key, no OK",
       {"\x1b[Z \x1b[200~\x1b[15~\r\x1b[201~\x1b"},
       {"0 WM_COMMAND 16 0", "dlg WM_INITDIALOG", "dlg WM_COMMAND 2 0", "dialog 2",
        "end: page=0 focus=16 c10=0 sel=0 edit=3 pos=3"}},
      {"while the help shows: nothing",
       {"\t\t\x1bOP\x1b[200~5\x1b[201~\x1bOP"},
       {field + "3 pos=3"}},
  };
  for (const Case& c : cases) {
    Harness harness(c.reads);
    Log log = harness.Run();
    EXPECT_EQ(log, c.log) << c.name << "\ngot:\n" << Joined(log) << "want:\n" << Joined(c.log);
  }
}

// Before the sheet and after it, the host window is all there is: Esc reaches it as a key,
// nothing else does.
TEST(TerminalKeys, HostWindowTakesOnlyEsc) {
  Runtime runtime(kModule);
  test_support::StepFrontEnd steps;
  runtime.SetFrontEnd(&steps);
  // Not set as the runtime's front-end: the step below calls it directly, while StepFrontEnd
  // drives the message loop.
  terminal::TerminalFrontEnd screen;
  Log log;
  Runtime::WindowSpec hostSpec;
  hostSpec.className = u"Host";
  hostSpec.title = u"Host";
  // Logs first, then leaves the message to the default handling, so the host has no behaviour of
  // its own.
  hostSpec.proc = [&](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    std::string text = test_support::DescribeInput(message, wParam, lParam);
    if (!text.empty()) {
      log.push_back(text);
    }
    return runtime.DefWindowProc(hwnd, message, wParam, lParam);
  };
  ASSERT_NE(runtime.CreateWindow(hostSpec), kNoWindow);
  // Runs inside the message loop, with the host as the only window. PostQuit comes last, after all
  // the keys, and lets RunMessageLoop return.
  steps.Then([&](Runtime& rt) {
    // Only Escape may leave a trace; the keys before it and the letter after it check that silence
    // on both sides.
    for (terminal::Key key : {terminal::Key::Enter, terminal::Key::Tab, terminal::Key::PageDown,
                              terminal::Key::Escape}) {
      screen.HandleEvent(rt, terminal::InputEvent{key});
    }
    screen.HandleEvent(rt, terminal::InputEvent{terminal::Key::Text, U'y'});
    rt.PostQuit(0);
  });
  runtime.RunMessageLoop();
  // 27 is VK_ESCAPE. The parentheses around Log{...} are needed, since the macro would otherwise
  // take the comma between the braces as the start of another argument.
  EXPECT_EQ(log, (Log{"WM_KEYDOWN 27", "WM_KEYUP 27"}));
}

}  // namespace
}  // namespace terminal_test
