// Whole screens of the terminal front-end, drawn from the real runtime and the tool's own
// templates, each page or dialog with a small procedure that puts something on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "platform/shell/shell.h"
#include "platform/text/utf.h"
#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/key_help.h"
#include "platform/ui/terminal/keys.h"
#include "platform/ui/terminal/renderer.h"
#include "platform/ui/terminal/terminal_front_end.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "tests/platform/terminal/golden.h"
#include "tests/platform/terminal/input_events.h"
#include "tests/support/sheet_pages.h"
#include "tests/support/step_front_end.h"

namespace terminal_test {
namespace {

using terminal::Grid;
using terminal::InputEvent;
using terminal::Key;
using ui::Hwnd;
using ui::Runtime;
using namespace resources;
using namespace resources::code_options;
using namespace resources::others;
using namespace resources::scanner_operation;
using namespace resources::scanner_operation2;
using read_codes::SymbologyBox;

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    runtime.SetFrontEnd(&steps);
    for (size_t i = 0; i < test_support::kSheetTemplates.size(); ++i) {
      int id = test_support::kSheetTemplates[i];
      pages[i] = test_support::PageOf(
          resources::SkvsetModule(), id,
          [this, id](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
            auto proc = procs.find(id);
            return proc == procs.end() ? 0 : proc->second(hwnd, message, wParam, lParam);
          });
    }
    header = ui::SheetHeader{
        40,
        ui::PSH_MAXIMIZE | ui::PSH_USECALLBACK | ui::PSH_PROPSHEETPAGE | ui::PSH_USEICONID,
        ui::kNoWindow,
        &resources::SkvsetModule(),
        resources::kAppIcon,
        u"スキャナ設定ツール",
        8,
        0,
        pages.data(),
        nullptr};
  }

  Grid Screen(int width = 80, int height = 24) {
    Grid grid(width, height);
    screen.Draw(runtime, grid);
    return grid;
  }

  // Feeds events to the front-end as its own wait would.
  void Feed(std::initializer_list<InputEvent> events) {
    for (const InputEvent& e : events) {
      screen.HandleEvent(runtime, e);
    }
  }

  Runtime runtime{resources::SkvsetModule()};
  test_support::StepFrontEnd steps;
  terminal::TerminalFrontEnd screen;
  std::array<ui::PageSpec, 8> pages{};
  ui::SheetHeader header{};
  std::map<int, ui::WindowProc> procs;  // by template
};

TEST_F(ScreenTest, ReadCodesPageWithFocusOnTheFirstBox) {
  procs[kReadCodesTemplate] = [this](Hwnd hwnd, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    if (message == ui::WM_INITDIALOG) {
      for (int id : {SymbologyBox(0), SymbologyBox(9), SymbologyBox(12), SymbologyBox(16)}) {
        runtime.CheckButton(hwnd, id, true);
      }
    }
    return 0;
  };
  steps
      .Then([this](Runtime&) {
        EXPECT_TRUE(MatchesGolden("read_codes", Screen()));
        // Tab moves the highlight; Space then toggles that box.
        Feed({Press(Key::Tab), Press(Key::Tab), Typed(U' ')});
        EXPECT_TRUE(MatchesGolden("read_codes_wpc_addon", Screen()));
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

TEST_F(ScreenTest, ScannerOperationPageListsFieldsAndAnOpenList) {
  procs[kScannerOperationTemplate] = [this](Hwnd hwnd, uint32_t message, uintptr_t,
                                            intptr_t) -> intptr_t {
    if (message != ui::WM_INITDIALOG) {
      return 0;
    }
    const std::map<int, std::vector<std::u16string>> lists{
        {kReadModeList, {u"単発読み", u"連続読み"}},
        {kSwingAngleList, {u"振れ角 狭", u"振れ角 中", u"振れ角 広"}},
        {kOutputDestinationList, {u"ｷｰﾎﾞｰﾄﾞ", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ", u"ﾒｯｾｰｼﾞ"}},
        {kSuffixCodeList, {u"なし", u"CR", u"LF", u"CR+LF", u"TAB"}},
        {kDecodeLevelList, {u"ﾚﾍﾞﾙ1", u"ﾚﾍﾞﾙ2"}},
        {kReadMethodList, {u"標準", u"高速"}},
        {kFilterModeList, {u"なし", u"弱", u"中", u"強"}},
    };
    for (const auto& [id, items] : lists) {
      for (const std::u16string& item : items) {
        runtime.ListAppend(hwnd, id, item);
      }
      runtime.ListSelect(hwnd, id, static_cast<int>(items.size()) - 1);
    }
    // No focus setting: hidden, and the lists below move up into its place.
    runtime.ShowControl(hwnd, kLaserFocusList, false);
    for (int id : {kOutputDestinationList, kSuffixCodeList, kDecodeLevelList, kReadMethodList,
                   kFilterModeList}) {
      ui::Point at = runtime.ControlTopLeft(hwnd, id);
      runtime.MoveControl(hwnd, id, {at.x, at.y - 12});
    }
    const std::array<std::pair<int, int>, 4> spins{{{kVerifyCountArrows, 3},
                                                    {kReadCountArrows, 1},
                                                    {kReadTimeoutArrows, 10},
                                                    {kFilterStartArrows, 0}}};
    for (auto [id, position] : spins) {
      runtime.SetUpDownRange(hwnd, id, 0, 99);
      runtime.SetUpDownPos(hwnd, id, position);
    }
    return 0;
  };
  steps
      .Then([this](Runtime& rt) {
        Feed({Press(Key::PageDown), Press(Key::PageDown)});
        Hwnd sheet = rt.ActiveWindow();
        ASSERT_EQ(rt.Inspect(sheet).currentPage, 2);
        shell::SHFullScreen(rt, sheet, shell::SHFS_HIDETASKBAR);
        EXPECT_TRUE(MatchesGolden("scanner_operation", Screen()));
        // The suffix list (1033, now at 6,42) opened by a click on it.
        Feed({ClickAt(10, 2 + 5)});
        EXPECT_EQ(screen.view().openList, 4);
        EXPECT_TRUE(MatchesGolden("scanner_operation_open_list", Screen()));
        // Down moves the selection in the open list; Enter only closes it.
        Feed({Press(Key::Up), Press(Key::Enter)});
        EXPECT_EQ(screen.view().openList, -1);
        EXPECT_EQ(rt.ListSelection(rt.Inspect(sheet).pages[2], kSuffixCodeList), 3);
        // On to the read count field: typing there, then the up arrow of its up-down.
        for (int k = 0; k < 5; ++k) {
          Feed({Press(Key::Tab)});
        }
        Feed({Press(Key::Backspace), Typed(U'4'), Typed(U'2'), Press(Key::Up)});
        EXPECT_TRUE(MatchesGolden("scanner_operation_fields", Screen()));
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

TEST_F(ScreenTest, OffPageListsAreNotDrawnAndAnEmptyListDoesNotOpen) {
  procs[kScannerOperation2Template] = [this](Hwnd hwnd, uint32_t message, uintptr_t,
                                             intptr_t) -> intptr_t {
    if (message == ui::WM_INITDIALOG) {
      // Shown but moved off the page; the list without entries moves up into its place.
      runtime.ListAppend(hwnd, kGainList, u"ｹﾞｲﾝ ｵｰﾄ");
      runtime.ListSelect(hwnd, kGainList, 0);
      runtime.MoveControl(hwnd, kGainList, {-1, -1});
      runtime.MoveControl(hwnd, kLearningList, {6, 6});
    }
    return 0;
  };
  auto row = [](const Grid& grid, int n) {
    std::string text = grid.Text();
    for (int k = 0; k < n; ++k) {
      text.erase(0, text.find('\n') + 1);
    }
    return text.substr(0, text.find('\n'));
  };
  steps
      .Then([&](Runtime& rt) {
        ASSERT_TRUE(rt.InputTab(3));
        const Grid before = Screen();
        EXPECT_EQ(before.Text().find("ｹﾞｲﾝ"), std::string::npos) << before.Text();
        EXPECT_NE(row(before, 3).find("▼]"), std::string::npos) << before.Text();
        EXPECT_EQ(row(before, 4).find("▼]"), std::string::npos) << before.Text();
        // The focus skips what is not drawn.
        EXPECT_EQ(screen.view().focusIndex, 1);
        // A click on the empty list opens nothing; Down chooses nothing.
        Feed({ClickAt(10, 3), Press(Key::Down)});
        EXPECT_EQ(screen.view().openList, -1);
        EXPECT_EQ(rt.ListSelection(rt.Inspect(rt.ActiveWindow()).pages[3], kLearningList), -1);
        EXPECT_EQ(Screen().Text(), before.Text());
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

TEST_F(ScreenTest, CalibrationDialogAndItsMessageOverTheOthersPage) {
  ui::WindowProc dialog = [this](Hwnd hwnd, uint32_t message, uintptr_t wParam,
                                 intptr_t) -> intptr_t {
    if (message == ui::WM_KEYDOWN && wParam == 229) {
      runtime.MessageBox(hwnd, u"設定が成功しました", u"スキャナ設定", ui::MB_ICONASTERISK);
      runtime.EndDialog(hwnd, 1);
    }
    return 0;
  };
  procs[kOthersTemplate] = [this, dialog](Hwnd hwnd, uint32_t message, uintptr_t wParam,
                                          intptr_t) -> intptr_t {
    if (message == ui::WM_COMMAND && ui::LowWord(wParam) == kCalibrationButton) {
      runtime.DialogBox(resources::kCalibrationTemplate, hwnd, dialog, 0);
    }
    return 0;
  };
  steps
      .Then([this](Runtime& rt) {
        ASSERT_TRUE(rt.InputTab(6));
        EXPECT_TRUE(MatchesGolden("others", Screen()));
        Feed({Typed(U' ')});  // pushes the focused calibration button: the dialog's loop runs
        EXPECT_EQ(rt.Inspect(rt.ActiveWindow()).kind, ui::WindowKind::Sheet);
        rt.InputClose();
      })
      .Then([this](Runtime&) {
        EXPECT_TRUE(MatchesGolden("calibration", Screen()));
        Feed({Press(Key::F5)});
      })
      .Then([this](Runtime&) {
        EXPECT_TRUE(MatchesGolden("calibration_message", Screen()));
        Feed({Press(Key::Enter)});  // the box, then the dialog, close; step 1 goes on
      });
  runtime.PropertySheet(header);
}

TEST_F(ScreenTest, SaveQuestionOverTheSheet) {
  int answer = 0;
  procs[kReadCodesTemplate] = [this, &answer](Hwnd hwnd, uint32_t message, uintptr_t,
                                              intptr_t lParam) -> intptr_t {
    if (message == ui::WM_NOTIFY &&
        reinterpret_cast<const ui::NotifyHeader*>(lParam)->code == ui::PSN_APPLY) {
      answer = runtime.MessageBox(hwnd, u"ini ファイルを保存しますか？", u"スキャナ設定ツール",
                                  ui::MB_YESNO | ui::MB_ICONEXCLAMATION);
    }
    return 0;
  };
  steps.Then([this](Runtime&) { Feed({Press(Key::Enter)}); }).Then([this](Runtime&) {
    EXPECT_TRUE(MatchesGolden("save_question", Screen()));
    Feed({Typed(U'n')});
  });
  EXPECT_EQ(runtime.PropertySheet(header), 1);
  EXPECT_EQ(answer, ui::IDNO);
}

// F1 lays the help box over everything; where it does not fit, Up and Down scroll it within its
// lines; F1 takes it away and leaves the screen as it was.
TEST_F(ScreenTest, HelpBoxScrollsAndCloses) {
  steps
      .Then([this](Runtime&) {
        Feed({Press(Key::Tab)});
        const std::string before = ScreenText(Screen());
        Feed({Press(Key::F1)});
        EXPECT_TRUE(MatchesGolden("help", Screen()));
        // Past its last line and back up one: the box shows its end less one line.
        Feed({Press(Key::Up)});
        for (int k = 0; k < 40; ++k) {
          Feed({Press(Key::Down)});
        }
        Screen(terminal::kMinWidth, terminal::kMinHeight);
        Feed({Press(Key::Up)});
        EXPECT_TRUE(MatchesGolden("help_scrolled_70x22",
                                  Screen(terminal::kMinWidth, terminal::kMinHeight)));
        Feed({Press(Key::F1)});
        EXPECT_EQ(ScreenText(Screen()), before);
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

// The help box opens over a message box and over the calibration dialog as over the sheet, and
// F1, Esc and Enter close it without answering the box or closing the dialog.
TEST_F(ScreenTest, HelpOverAMessageBoxAndTheCalibrationDialog) {
  int answer = 0;
  std::vector<int> keys;
  ui::WindowProc dialog = [&](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    if (message == ui::WM_KEYDOWN) {
      keys.push_back(static_cast<int>(wParam));
    } else if (message == ui::WM_COMMAND && ui::LowWord(wParam) == ui::IDCANCEL) {
      runtime.EndDialog(hwnd, ui::IDCANCEL);
    }
    return 0;
  };
  procs[kOthersTemplate] = [&, dialog](Hwnd hwnd, uint32_t message, uintptr_t wParam,
                                       intptr_t) -> intptr_t {
    if (message == ui::WM_COMMAND && ui::LowWord(wParam) == kRestoreDefaultsButton) {
      answer = runtime.MessageBox(hwnd, u"よろしいですか？", u"スキャナ設定", ui::MB_YESNO);
    } else if (message == ui::WM_COMMAND && ui::LowWord(wParam) == kCalibrationButton) {
      runtime.DialogBox(resources::kCalibrationTemplate, hwnd, dialog, 0);
    }
    return 0;
  };
  const auto helpShown = [this] {
    return Screen().Text().find(text::ToUtf8(terminal::kHelpTitle)) != std::string::npos;
  };
  const auto helpOpensAndCloses = [&](const char* where) {
    SCOPED_TRACE(where);
    for (Key close : {Key::F1, Key::Escape, Key::Enter}) {
      Feed({Press(Key::F1)});
      EXPECT_TRUE(helpShown());
      Feed({Typed(U'y'), Press(Key::F5), Press(Key::Tab)});  // nothing reaches the window
      Feed({Press(close)});
      EXPECT_FALSE(helpShown());
    }
  };
  steps
      .Then([this](Runtime& rt) {
        ASSERT_TRUE(rt.InputTab(6));
        Feed({Press(Key::Tab), Typed(U' ')});  // the question's loop runs
      })
      .Then([&](Runtime& rt) {
        ASSERT_EQ(rt.Inspect(rt.ActiveWindow()).kind, ui::WindowKind::MessageBox);
        helpOpensAndCloses("over the question");
        EXPECT_EQ(rt.Inspect(rt.ActiveWindow()).kind, ui::WindowKind::MessageBox);
        Feed({Typed(U'n')});
      })
      .Then([&](Runtime& rt) {
        EXPECT_EQ(answer, ui::IDNO);
        Feed({Press(Key::BackTab), Typed(U' ')});  // the dialog's loop runs
        EXPECT_EQ(rt.Inspect(rt.ActiveWindow()).kind, ui::WindowKind::Sheet);
      })
      .Then([&](Runtime& rt) {
        ASSERT_EQ(rt.Inspect(rt.ActiveWindow()).kind, ui::WindowKind::Dialog);
        helpOpensAndCloses("over the calibration dialog");
        EXPECT_EQ(rt.Inspect(rt.ActiveWindow()).kind, ui::WindowKind::Dialog);
        EXPECT_TRUE(keys.empty());
        Feed({Press(Key::Escape)});
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

TEST_F(ScreenTest, VersionPageOnTheSmallestScreenScrollsTheTabs) {
  steps
      .Then([this](Runtime& rt) {
        ASSERT_TRUE(rt.InputTab(7));
        EXPECT_TRUE(
            MatchesGolden("version_70x22", Screen(terminal::kMinWidth, terminal::kMinHeight)));
        ASSERT_TRUE(rt.InputTab(3));
        EXPECT_TRUE(MatchesGolden("scanner_operation2_70x22",
                                  Screen(terminal::kMinWidth, terminal::kMinHeight)));
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

TEST_F(ScreenTest, CodeOptionsPageFieldsBesideTheirArrows) {
  procs[kCodeOptionsTemplate] = [this](Hwnd hwnd, uint32_t message, uintptr_t,
                                       intptr_t) -> intptr_t {
    if (message != ui::WM_INITDIALOG) {
      return 0;
    }
    runtime.CheckButton(hwnd, kReadEnabledBox, true);
    for (const char16_t* name : {u"Code39", u"GS1 DataBar Expanded Stacked"}) {
      runtime.ListAppend(hwnd, kSymbologyList, name);
    }
    runtime.ListSelect(hwnd, kSymbologyList, 1);
    runtime.SetText(hwnd, kSubtypeText, u"(RSS Expanded Stacked)");
    runtime.SetUpDownRange(hwnd, kMinLengthSpin, 1, 74);
    runtime.SetUpDownRange(hwnd, kMaxLengthSpin, 1, 74);
    runtime.SetUpDownPos(hwnd, kMinLengthSpin, 1);
    runtime.SetUpDownPos(hwnd, kMaxLengthSpin, 74);
    runtime.ListAppend(hwnd, kOutputFormatList, u"ﾌﾙｱｽｷｰ");
    runtime.ListSelect(hwnd, kOutputFormatList, 0);
    // Offered nothing for this symbology: the check-character controls go.
    runtime.ShowControl(hwnd, kCheckCharModeList, false);
    runtime.ShowControl(hwnd, kCheckCharOutputBox, false);
    return 0;
  };
  steps
      .Then([this](Runtime& rt) {
        ASSERT_TRUE(rt.InputTab(1));
        EXPECT_TRUE(MatchesGolden("code_options", Screen()));
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

TEST_F(ScreenTest, TooSmallATerminalAsksForMoreRoom) {
  struct Case {
    int width, height;
    bool tooSmall;
  };
  const Case cases[] = {
      {80, 24, false},
      {terminal::kMinWidth, terminal::kMinHeight, false},
      {terminal::kMinWidth - 1, 24, true},
      {80, terminal::kMinHeight - 1, true},
      {10, 3, true},
  };
  steps
      .Then([&](Runtime&) {
        for (const Case& c : cases) {
          SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
          Grid grid(c.width, c.height);
          terminal::Frame frame = screen.Draw(runtime, grid);
          EXPECT_EQ(frame.tooSmall, c.tooSmall);
          std::string text = grid.Text();
          std::string first = text.substr(0, text.find('\n'));
          if (c.tooSmall) {
            EXPECT_TRUE(frame.hits.empty());
            EXPECT_EQ(text.find_first_not_of('\n', first.size()), std::string::npos)
                << "only one line: " << text;
            EXPECT_EQ(grid.At(0, 0).ch, U'画');
          } else {
            EXPECT_NE(first.find("スキャナ設定ツール"), std::string::npos) << text;
          }
        }
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

// Typing into a field stops at the most an edit field holds; Backspace still works there.
TEST_F(ScreenTest, TypingStopsAtTheEditLimit) {
  steps
      .Then([this](Runtime& rt) {
        Feed({Press(Key::PageDown), Press(Key::PageDown)});
        const Hwnd page = rt.Inspect(rt.ActiveWindow()).pages[2];
        const auto focused = [&] {
          return rt.Inspect(page).controls[static_cast<size_t>(screen.view().focusIndex)];
        };
        for (int k = 0; k < 20 && focused().kind != ui::ControlKind::Edit; ++k) {
          Feed({Press(Key::Tab)});
        }
        const int field = focused().id;
        ASSERT_EQ(focused().kind, ui::ControlKind::Edit);
        Feed({Press(Key::Right)});  // ends the selection Tab made: what follows is added
        ASSERT_TRUE(rt.InputType(field, std::u16string(ui::kEditTextLimit - 1, u'1')));
        Feed({Typed(U'2'), Typed(U'3')});
        std::u16string text = rt.GetText(page, field);
        EXPECT_EQ(text.size(), ui::kEditTextLimit);
        EXPECT_EQ(text.back(), u'2');
        Feed({Press(Key::Backspace), Typed(U'4')});
        text = rt.GetText(page, field);
        EXPECT_EQ(text.size(), ui::kEditTextLimit);
        EXPECT_EQ(text.back(), u'4');
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

// Tab onto a field selects its text, drawn bold and reversed on a plain field with the caret on
// its start; an arrow ends the selection, and the whole field shows the focus.
TEST_F(ScreenTest, ASelectedTextLooksApartFromTheFocus) {
  steps
      .Then([this](Runtime& rt) {
        Feed({Press(Key::PageDown), Press(Key::PageDown)});
        const Hwnd page = rt.Inspect(rt.ActiveWindow()).pages[2];
        rt.SetText(page, kVerifyCountBox, u"12");
        for (int k = 0; k < 8; ++k) {
          Feed({Press(Key::Tab)});  // past the eight lists
        }
        Grid grid = Screen();
        const int x = grid.cursorX();
        const int y = grid.cursorY();
        EXPECT_EQ(grid.At(x, y).ch, U'1') << grid.Text();
        EXPECT_EQ(grid.At(x + 1, y).attr,
                  terminal::kReverse | terminal::kBold | terminal::kUnderline);
        EXPECT_EQ(grid.At(x + 2, y).attr, terminal::kUnderline);
        Feed({Press(Key::Right)});
        grid = Screen();
        EXPECT_EQ(grid.cursorX(), x + 2);
        for (int col : {x, x + 1, x + 2}) {
          EXPECT_EQ(grid.At(col, y).attr, terminal::kReverse | terminal::kUnderline) << col;
        }
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

// A paste stops at the most an edit field holds too: what does not fit is dropped, and a
// character of two units never goes in half.
TEST_F(ScreenTest, APasteStopsAtTheEditLimit) {
  struct Case {
    size_t held;  // '1's in the field before the paste
    std::u16string paste;
    std::u16string end;  // the field's end after it
  };
  const Case cases[] = {
      {0, std::u16string(ui::kEditTextLimit + 10, u'2'), u"22"},
      {ui::kEditTextLimit - 2, u"23456", u"123"},
      {ui::kEditTextLimit - 1, u"\U0001F6004", u"14"},
  };
  steps
      .Then([&](Runtime& rt) {
        Feed({Press(Key::PageDown), Press(Key::PageDown)});
        const Hwnd page = rt.Inspect(rt.ActiveWindow()).pages[2];
        const auto focusedId = [&] {
          return rt.Inspect(page).controls[static_cast<size_t>(screen.view().focusIndex)].id;
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.held);
          ASSERT_TRUE(rt.InputType(kVerifyCountBox, std::u16string(c.held, u'1')));
          for (int k = 0; k < 20 && focusedId() != kVerifyCountBox; ++k) {
            Feed({Press(Key::Tab)});
          }
          Feed({Press(Key::Right)});  // Tab selected the text: the paste goes after it
          Feed({Pasted(c.paste)});
          const std::u16string text = rt.GetText(page, kVerifyCountBox);
          EXPECT_EQ(text.size(), ui::kEditTextLimit);
          EXPECT_EQ(text.substr(text.size() - c.end.size()), c.end);
        }
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

// A field as long as an edit field holds shows the end of its text, as far as it fits whole:
// a wide character that would stand half outside is left out, and an unpaired surrogate shows
// as U+FFFD.
TEST_F(ScreenTest, AFieldShowsTheEndOfALongText) {
  struct Case {
    std::u16string end;  // after enough '1's to fill the field's limit
    std::string shown;   // the verify count field, 7 columns between its brackets
  };
  const Case cases[] = {
      {u"abcdefg", "[abcdefg]"},
      {u"漢a漢字a", "[a漢字a ]"},
      {u"\xD800"
       u"ab",
       "[1111\uFFFDab]"},
      {u"x\U00020B9F", "[1111x𠮟]"},
  };
  steps
      .Then([&](Runtime& rt) {
        Feed({Press(Key::PageDown), Press(Key::PageDown)});
        const Hwnd page = rt.Inspect(rt.ActiveWindow()).pages[2];
        for (const Case& c : cases) {
          SCOPED_TRACE(c.shown);
          std::u16string text(ui::kEditTextLimit - c.end.size(), u'1');
          rt.SetText(page, kVerifyCountBox, text + c.end);
          const std::string screenText = Screen().Text();
          EXPECT_NE(screenText.find(c.shown + "▲▼"), std::string::npos) << screenText;
        }
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

// Below the smallest size only the request for a larger window shows, so no key or click may
// tick, change page, or reach the sheet's OK and close; back at full size keys act again.
TEST_F(ScreenTest, NothingActsWhileTheTerminalIsTooSmall) {
  Hwnd page = ui::kNoWindow;
  procs[kReadCodesTemplate] = [&page](Hwnd hwnd, uint32_t message, uintptr_t,
                                      intptr_t) -> intptr_t {
    if (message == ui::WM_INITDIALOG) {
      page = hwnd;
    }
    return 0;
  };
  const std::vector<std::pair<int, int>> sizes{
      {terminal::kMinWidth - 1, 24}, {80, terminal::kMinHeight - 1}, {20, 5}};
  steps
      .Then([&](Runtime& rt) {
        for (const auto& [width, height] : sizes) {
          SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
          Screen(width, height);
          Feed({Typed(U' '), ClickAt(2, 2), Press(Key::PageDown), Typed(U'y'), Press(Key::Enter),
                Press(Key::Escape), Press(Key::F5)});
          EXPECT_FALSE(rt.IsButtonChecked(page, SymbologyBox(0)));
          EXPECT_EQ(rt.Inspect(rt.GetParent(page)).currentPage, 0);
        }
        Screen();
        Feed({Typed(U' ')});
        EXPECT_TRUE(rt.IsButtonChecked(page, SymbologyBox(0)));
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  runtime.PropertySheet(header);
}

}  // namespace
}  // namespace terminal_test

// The smallest screen is the one the tool's largest template needs: a page below the caption
// and tab rows with the task bar under it, the calibration dialog in its frame.
TEST(TerminalSize, TheSmallestScreenIsWhatTheTemplatesNeed) {
  int width = 0;
  int height = 0;
  for (const ui::DialogTemplate& t : resources::SkvsetModule().dialogs) {
    SCOPED_TRACE(t.id);
    const terminal::CellRect cells = terminal::ToCells({0, 0, t.cx, t.cy});
    const bool page = t.id != resources::kCalibrationTemplate;
    width = std::max(width, cells.width + (page ? 0 : 2));
    height = std::max(height, cells.height + (page ? terminal::kPageTop + 1 : 2));
  }
  EXPECT_EQ(width, terminal::kMinWidth);
  EXPECT_EQ(height, terminal::kMinHeight);
}
