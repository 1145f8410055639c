// Where the terminal's cursor stands after each kind of move, drawn from the tool's own templates:
// screen readers and braille lines follow it, so it must stand on the focused control.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/keys.h"
#include "platform/ui/terminal/terminal_front_end.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "tests/platform/terminal/input_events.h"
#include "tests/support/sheet_pages.h"

namespace terminal_test {
namespace {

using terminal::InputEvent;
using terminal::Key;
using ui::Hwnd;

// The sheet of the tool's pages with a little on them, its keys fed from a list; once the list
// is used up the screen is drawn as the next wait would draw it, and the run ends.
class CursorRun : public ui::FrontEnd {
 public:
  explicit CursorRun(std::vector<InputEvent> events) : events_(events.begin(), events.end()) {
    runtime_.SetFrontEnd(this);
  }

  // Returns the grid that the last WaitForInput drew. If the sheet ended before the events were
  // used up, grid_ would come back as it was constructed, and the case would fail on its text.
  terminal::Grid Run() {
    std::array<ui::PageSpec, 8> pages{};
    for (size_t i = 0; i < pages.size(); ++i) {
      const int id = test_support::kSheetTemplates[i];
      pages[i] = test_support::PageOf(resources::SkvsetModule(), id,
                                      [this, id](Hwnd hwnd, uint32_t m, uintptr_t w, intptr_t) {
                                        return Page(id, hwnd, m, w);
                                      });
    }
    // Filled by position, so the values must keep the order of the SheetHeader fields; the 8 is
    // the page count and must match the size of `pages`.
    ui::SheetHeader header{40,
                           ui::PSH_PROPSHEETPAGE,
                           ui::kNoWindow,
                           &resources::SkvsetModule(),
                           0,
                           u"スキャナ設定ツール",
                           8,
                           0,
                           pages.data(),
                           nullptr};
    runtime_.PropertySheet(header);
    return grid_;
  }

  bool WaitForInput(ui::Runtime& runtime) override {
    if (events_.empty()) {
      // Drawn before false is returned, while a dialog or box left open by the last event is still
      // on the screen.
      screen_.Draw(runtime, grid_);
      return false;
    }
    // Copied, because pop_front ends the life of the front element, and popped before it is
    // handled, so that a wait starting inside HandleEvent takes the next event and not this one
    // again.
    InputEvent event = events_.front();
    events_.pop_front();
    screen_.HandleEvent(runtime, event);
    return true;
  }

 private:
  intptr_t Page(int id, Hwnd hwnd, uint32_t message, uintptr_t wParam) {
    if (message == ui::WM_INITDIALOG) {
      Fill(id, hwnd);
    }
    // Only three buttons of this one page do anything; a page being set up also leaves here, after
    // Fill.
    if (message != ui::WM_COMMAND || id != resources::kOthersTemplate) {
      return 0;
    }
    switch (ui::LowWord(wParam)) {
      case resources::others::kCalibrationButton:
        runtime_.DialogBox(
            resources::kCalibrationTemplate, hwnd,
            [this](Hwnd dialog, uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
              if (m == ui::WM_COMMAND) {
                // Any command ends the dialog, which is how the Escape in "back from the dialog"
                // can return to the page.
                runtime_.EndDialog(dialog, ui::LowWord(w));
              }
              return 0;
            },
            0);
        break;
      case resources::others::kRestoreDefaultsButton:
        // The answer is not used, so the n in "back from the question" just closes the box.
        runtime_.MessageBox(hwnd, u"ﾃﾞﾌｫﾙﾄ設定に戻しますか？", u"スキャナ設定", ui::MB_YESNO);
        break;
      case resources::others::kDriverLogButton:
        // The focused button goes.
        runtime_.ShowControl(hwnd, resources::others::kDriverLogButton, false);
        break;
      default:
        break;
    }
    return 0;
  }

  // Only what the cases look at is filled. The second read mode is the chosen one, so the list
  // opened by a click must put the cursor on that entry and not on the first. The count of 3 is
  // the text the number field cases start from.
  void Fill(int id, Hwnd hwnd) {
    if (id == resources::kCodeOptionsTemplate) {
      runtime_.ListAppend(hwnd, resources::code_options::kSymbologyList, u"Code39");
      runtime_.ListAppend(hwnd, resources::code_options::kSymbologyList, u"NW-7");
      runtime_.ListSelect(hwnd, resources::code_options::kSymbologyList, 0);
    }
    if (id == resources::kScannerOperationTemplate) {
      runtime_.ListAppend(hwnd, resources::scanner_operation::kReadModeList, u"単発読み");
      runtime_.ListAppend(hwnd, resources::scanner_operation::kReadModeList, u"連続読み");
      runtime_.ListSelect(hwnd, resources::scanner_operation::kReadModeList, 1);
      runtime_.SetUpDownRange(hwnd, resources::scanner_operation::kVerifyCountArrows, 1, 9);
      runtime_.SetUpDownPos(hwnd, resources::scanner_operation::kVerifyCountArrows, 3);
    }
  }

  ui::Runtime runtime_{resources::SkvsetModule()};
  terminal::TerminalFrontEnd screen_;
  std::deque<InputEvent> events_;
  // The rows and the click position in the cases are those of a screen of this size.
  terminal::Grid grid_{80, 24};
};

// The cursor's row as text with a '|' before the cell it stands on.
std::string AtCursor(const terminal::Grid& grid) {
  std::u32string row;
  for (int x = 0; x < grid.width(); ++x) {
    // The mark goes in before the cell is looked at, so it shows even where the cell itself adds
    // no text.
    if (x == grid.cursorX()) {
      row += U'|';
    }
    // A wide character takes two cells, and the second is only its continuation; skipping it keeps
    // 連続 from being broken up in the text.
    if (!grid.At(x, grid.cursorY()).continuation) {
      row += grid.At(x, grid.cursorY()).ch;
    }
  }
  return text::ToUtf8(row);
}

TEST(TerminalCursor, StandsOnTheFocusedControl) {
  const InputEvent pgdn = Press(Key::PageDown);
  const InputEvent space = Typed(U' ');
  // Six PgDn lead from the first page to the one with the calibration button; one more reaches the
  // page without tab stops.
  const std::vector<InputEvent> others(6, pgdn);
  // Takes the first list by value, so `others` stays as it is for the next case.
  auto Then = [](std::vector<InputEvent> first, std::initializer_list<InputEvent> more) {
    first.insert(first.end(), more);
    return first;
  };
  // Rows count from 0 at the top. `at` is only a part of the row, so what stands left and right of
  // it is not checked. `shown` is true just for the number field cases; elsewhere the cursor is
  // hidden but must still stand in the right place.
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    int row;
    const char* at;  // the cursor's row around it, '|' standing for the cursor
    bool shown;
    bool reverse;  // the cell under it is drawn as the focus
  };
  // Each case starts from a new sheet, so its events are the whole way to the state. In "typing
  // moves it", two PgDn reach the scanner page and four Shift-Tab go backwards, past the start, to
  // the number field with its 3 selected; Backspace deletes the 3 and 7 is typed, which leaves the
  // cursor behind it: "[7|".
  const std::vector<Case> cases{
      {"check box, on its mark", {}, 2, "[| ] Code39", false, true},
      {"Tab", {Press(Key::Tab)}, 2, "[| ] NW-7", false, true},
      {"Shift-Tab wraps to the last",
       {Press(Key::BackTab)},
       17,
       "[| ] GS1 DataBar Exp",
       false,
       true},
      {"PgDn, then a list: on its field", {pgdn, Press(Key::Tab)}, 3, "[|Code39", false, true},
      {"an open list: on the chosen entry",
       {pgdn, Press(Key::Tab), space},
       5,
       "│>|Code39",
       false,
       true},
      {"moves with Down in it",
       {pgdn, Press(Key::Tab), space, Press(Key::Down)},
       6,
       "│>|NW-7",
       false,
       true},
      {"Esc closes it: back on the field",
       {pgdn, Press(Key::Tab), space, Press(Key::Down), Press(Key::Escape)},
       3,
       "[|NW-7",
       false,
       true},
      {"PgUp back", {pgdn, Press(Key::PageUp)}, 2, "[| ] Code39", false, true},
      {"a number field reached by Shift-Tab: on its selected text, shown",
       {pgdn, pgdn, Press(Key::BackTab), Press(Key::BackTab), Press(Key::BackTab),
        Press(Key::BackTab)},
       17,
       "[|3",
       true,
       true},
      {"an arrow ends the selection: at the insertion point in the focused field",
       {pgdn, pgdn, Press(Key::BackTab), Press(Key::BackTab), Press(Key::BackTab),
        Press(Key::BackTab), Press(Key::Left)},
       17,
       "[3|",
       true,
       true},
      {"typing moves it",
       {pgdn, pgdn, Press(Key::BackTab), Press(Key::BackTab), Press(Key::BackTab),
        Press(Key::BackTab), Press(Key::Backspace), Typed(U'7')},
       17,
       "[7|",
       true,
       true},
      {"a click on a list", {pgdn, pgdn, ClickAt(10, 3)}, 6, "│>|連続読み", false, true},
      {"a button: on its label", others, 5, "|SKVｷｬﾘﾌﾞﾚｰｼｮﾝ", false, true},
      {"the calibration dialog: on its close button", Then(others, {space}), 0, "|[×]", false,
       false},
      {"back from the dialog", Then(others, {space, Press(Key::Escape)}), 5, "|SKVｷｬﾘﾌﾞﾚｰｼｮﾝ",
       false, true},
      {"a question: on its first button", Then(others, {Press(Key::Tab), Press(Key::Enter)}), 12,
       "|[はい]", false, true},
      {"back from the question", Then(others, {Press(Key::Tab), Press(Key::Enter), Typed(U'n')}),
       10, "|ﾃﾞﾌｫﾙﾄ設定に戻す", false, true},
      {"the page hides the focused button", Then(others, {Press(Key::BackTab), space}), 5,
       "|SKVｷｬﾘﾌﾞﾚｰｼｮﾝ", false, true},
      {"a page without tab stops: on its tab", Then(others, {pgdn}), 1, "[|ﾊﾞｰｼﾞｮﾝ情報]", false,
       true},
      {"the help box: on its first line", {Press(Key::F1)}, 3, "│ |Tab, Shift-Tab", false, false},
      {"the help closed: as before",
       {Press(Key::Tab), Press(Key::F1), Press(Key::F1)},
       2,
       "[| ] NW-7",
       false,
       true},
  };
  for (const Case& c : cases) {
    // Names the case in each failure below; as these are EXPECTs, the remaining cases still run.
    SCOPED_TRACE(c.name);
    CursorRun run(c.events);
    const terminal::Grid grid = run.Run();
    // Checked by itself, because AtCursor reads only the cursor's row and the same text could
    // stand in another.
    EXPECT_EQ(grid.cursorY(), c.row) << grid.Text();
    EXPECT_NE(AtCursor(grid).find(c.at), std::string::npos) << AtCursor(grid) << "\n"
                                                            << grid.Text();
    EXPECT_EQ(grid.cursorVisible(), c.shown);
    // Masked, because the cell may carry other attributes beside the reverse one.
    EXPECT_EQ((grid.At(grid.cursorX(), grid.cursorY()).attr & terminal::kReverse) != 0, c.reverse);
  }
}

}  // namespace
}  // namespace terminal_test
