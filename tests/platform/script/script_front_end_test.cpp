/*
 * Drives the UI runtime with text scripts and checks the printed windows and controls, the errors
 * with their line numbers, and the messages that dialog procedures receive. A test puts a script
 * into a Harness and opens a sheet or dialog on its runtime; that call is modal and returns after
 * the script has been used up and whatever was open has been closed. The output streams are
 * therefore read after the call, while anything the script relies on is prepared in WM_INITDIALOG.
 * Scripts that mix good and bad lines are built from one table together with the errors they must
 * give.
 */
#include "platform/ui/script/script_front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/script/script_text.h"
#include "resources/resources.h"
#include "tests/support/sheet_pages.h"

namespace {

using namespace resources;
using namespace resources::code_options;
using namespace resources::others;
using namespace resources::scanner_operation;
using namespace resources::version;

using script::Quote;

// A runtime over the tool's own templates, driven by a script.
struct Harness {
  // The constructor body runs after every member is built, so the runtime is handed the address of
  // a finished front-end. Both live in this struct, which keeps that pointer good for as long as
  // the runtime exists.
  explicit Harness(std::string script) : in(std::move(script)) { runtime.SetFrontEnd(&frontEnd); }

  // Splits the output at line feeds. A line feed inside a quoted text is printed as an escape, so
  // one control stays one line, and std::getline adds no empty line after the final line feed. The
  // template test relies on this when it compares the number of lines with the number of controls.
  std::vector<std::string> OutputLines() const {
    std::vector<std::string> lines;
    std::istringstream stream(out.str());
    for (std::string line; std::getline(stream, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  // The three streams stand before frontEnd because members are initialised in declaration order
  // and the front-end is built over them.
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  ui::Runtime runtime{resources::SkvsetModule()};
  script::ScriptFrontEnd frontEnd{in, out, err};
};

// Answers 0 to every message and prepares nothing, so a dialog run with it is shown as its
// template describes it.
intptr_t DoNothing(ui::Hwnd, uint32_t, uintptr_t, intptr_t) { return 0; }

// Shared by all pages of one sheet: each page procedure holds a reference to the same object, so
// answers and cancel queries are gathered in one place, and refuseCancel applies to whichever page
// is asked. It has to outlive the sheet.
struct PageEvents {
  std::vector<int> answers;
  int cancelQueries = 0;
  bool refuseCancel = false;
};

// Pages that prepare a few controls, and on the Others template open a message box per button.
ui::WindowProc TestPage(ui::Runtime& runtime, PageEvents& events, int templateId) {
  // The procedure is called long after this function has returned. The template id is therefore
  // captured by value, while the runtime and the events are references to objects that the caller
  // keeps alive until the sheet is closed.
  return [&runtime, &events, templateId](ui::Hwnd page, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) -> intptr_t {
    // Gives the script something to be refused on as well as something to use: a list of two
    // entries, where positions 0 and 1 fit and 2 does not, and a list that is hidden.
    if (message == ui::WM_INITDIALOG && templateId == resources::kScannerOperationTemplate) {
      runtime.ListAppend(page, kReadModeList, u"単発読み");
      runtime.ListAppend(page, kReadModeList, u"連続読み");
      runtime.ListSelect(page, kReadModeList, 0);
      runtime.ShowControl(page, kSwingAngleList, false);
      runtime.SetUpDownRange(page, kVerifyCountArrows, 0, 9);
      runtime.SetUpDownPos(page, kVerifyCountArrows, 3);
    }
    if (message == ui::WM_COMMAND && ui::HighWord(wParam) == ui::BN_CLICKED &&
        templateId == resources::kOthersTemplate) {
      if (ui::LowWord(wParam) == kRestoreDefaultsButton) {
        // The message box is modal, so the script lines that follow the click are read inside this
        // call, and the answer is stored when one of them closes the box. MB_YESNO together with
        // 0x20 (32) appears in the output as flags=36.
        events.answers.push_back(
            runtime.MessageBox(page, u"保存しますか？", u"確認", ui::MB_YESNO | 0x20));
      } else if (ui::LowWord(wParam) == kDriverLogButton) {
        events.answers.push_back(
            runtime.MessageBox(page, u"完了", u"スキャナ設定", ui::MB_OK | ui::MB_ICONASTERISK));
      }
    }
    // The message has to be tested first: lParam is a pointer to a notification header for
    // WM_NOTIFY, and reading it as one for another message would follow an arbitrary number.
    if (message == ui::WM_NOTIFY &&
        reinterpret_cast<const ui::NotifyHeader*>(lParam)->code == ui::PSN_QUERYCANCEL) {
      ++events.cancelQueries;
      // A non-zero answer refuses the closing of the sheet, and 0 lets it go on.
      return events.refuseCancel ? 1 : 0;
    }
    return 0;
  };
}

// Runs the whole property sheet with a test page for each template and returns what PropertySheet
// gives once the sheet is gone. By then the script has been used up and the harness streams and
// the events hold the complete result.
intptr_t RunSheet(Harness& harness, PageEvents& events) {
  std::vector<ui::PageSpec> pages;
  for (int id : test_support::kSheetTemplates) {
    pages.push_back(ui::PageSpec{40, 0, &resources::SkvsetModule(), id, nullptr, nullptr,
                                 TestPage(harness.runtime, events, id), 0, nullptr, nullptr});
  }
  // Filled in after the loop because it takes pages.data() and the page count: a later push_back
  // could move the elements and leave the pointer dangling.
  const ui::SheetHeader header{
      40,
      ui::PSH_MAXIMIZE | ui::PSH_USECALLBACK | ui::PSH_PROPSHEETPAGE | ui::PSH_USEICONID,
      ui::kNoWindow,
      &resources::SkvsetModule(),
      resources::kAppIcon,
      u"スキャナ設定ツール",
      static_cast<uint32_t>(pages.size()),
      0,
      pages.data(),
      [](ui::Hwnd, uint32_t, intptr_t) -> intptr_t { return 0; }};
  return harness.runtime.PropertySheet(header);
}

// Compares whole lines, not parts of them, so an expected line also fixes what stands at its end.
// A list line that ends in "items=" thus demands an empty list.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A line of a script and the reason it is refused; empty for a line that fits.
struct Line {
  std::string text;
  std::string reason;
};

// The script of `lines`, and the errors it must give.
std::pair<std::string, std::string> ScriptOf(const std::vector<Line>& lines) {
  std::string script;
  std::string errors;
  int number = 0;
  for (const Line& line : lines) {
    script += line.text + "\n";
    ++number;
    if (!line.reason.empty()) {
      errors += "error line " + std::to_string(number) + ": " + line.reason + "\n";
    }
  }
  return {script, errors};
}

// Every line that does not fit is reported with its number and skipped; the lines around it
// still take effect. An empty reason marks a line that fits.
TEST(ScriptErrors, LinesThatDoNotFitAreReportedAndSkipped) {
  // The order of the entries matters, because they all run against one live sheet. Control 1013 is
  // found on page 0, but the same click is refused after "tab 6", where that page has no such
  // control. Once "click 1046" has opened a message box, other commands are refused until a
  // fitting answer closes it. Moving or removing an entry can change the reason that a later one
  // must give.
  const std::vector<Line> lines = {
      {"# the sheet opens on page 0", ""},
      {"", ""},
      {"frobnicate 1", "unknown command \"frobnicate\""},
      {"Click 1013", "unknown command \"Click\""},
      {"click", "usage: click ID"},
      {"click 1013 1014", "usage: click ID"},
      {"click x1", "not a number: \"x1\""},
      {"click -1", "not a number: \"-1\""},
      {"click 9999", "no control 9999"},
      {"select 1013 0", "control 1013 is not a list"},
      {"type 1013 abc", "control 1013 is not an edit field"},
      {"tab 9", "no tab 9"},
      {"tab", "usage: tab N"},
      {"tab two", "not a number: \"two\""},
      {"answer yes", "no message box is open"},
      {"keydown", "usage: keydown CODE"},
      {"key 65 66", "usage: key CODE"},
      {"ok now", "usage: ok"},
      {"show all", "usage: show"},
      {"   ", ""},
      {"click 1013", ""},
      {"tab 2", ""},
      {"select 1032 2", "list 1032 has no position 2"},
      {"select 1032 x", "not a number: \"x\""},
      {"select 1032", "usage: select ID POS"},
      {"select 1083 0", "control 1083 is hidden"},
      {"spin 1059 sideways", "usage: spin ID up|down"},
      {"spin 1042 up", "control 1042 is not an up-down control"},
      {"type 1042", "usage: type ID TEXT"},
      {"type 1042\t7", "usage: type ID TEXT"},
      {"type 1042 \xff\xfe", "text is not UTF-8"},
      {"  # indented comment", ""},
      {"select 1032 1", ""},
      {"tab 6", ""},
      {"click 1046", ""},
      {"click 1073", "a message box is open"},
      {"show", "a message box is open"},
      {"tab 0", "a message box is open"},
      {"ok", "a message box is open"},
      {"answer ok", "the message box has no \"ok\" button"},
      {"answer maybe", "usage: answer yes|no|ok"},
      {"answer yes", ""},
      {"answer no", "no message box is open"},
      {"click 1013", "no control 1013"},
      {"click 1073", ""},
      {"answer yes", "the message box has no \"yes\" button"},
      {"answer ok", ""},
      {"tab 2", ""},
      {"show", ""},
      {"tab 0", ""},
      {"show", ""},
  };
  const auto [scriptText, expectedErrors] = ScriptOf(lines);
  Harness harness(scriptText);
  PageEvents events;
  RunSheet(harness, events);

  EXPECT_EQ(harness.err.str(), expectedErrors);
  // Two boxes were opened and each gave one answer. The misfits in between, "answer ok" for the
  // yes/no box and "answer yes" for the OK box, left the box open and added nothing here.
  EXPECT_EQ(events.answers, (std::vector<int>{ui::IDYES, ui::IDOK}));
  const std::vector<std::string> out = harness.OutputLines();
  // The flags are printed as one decimal number, the sum of the bits passed to MessageBox.
  EXPECT_TRUE(Contains(out, "msgbox caption=\"確認\" text=\"保存しますか？\" flags=36"));
  EXPECT_TRUE(Contains(out, "msgbox caption=\"スキャナ設定\" text=\"完了\" flags=64"));
  EXPECT_TRUE(Contains(out, "window sheet caption=\"スキャナ設定ツール\" page=2 tab=\"ｽｷｬﾅ動作\""));
  EXPECT_TRUE(
      Contains(out, "control 1032 list shown at=6,6 sel=1 items=\"単発読み\",\"連続読み\""));
  EXPECT_TRUE(Contains(out, "control 1083 list hidden at=6,18 sel=-1 items="));
  EXPECT_TRUE(Contains(out, "window sheet caption=\"スキャナ設定ツール\" page=0 tab=\"読取ｺｰﾄﾞ\""));
  // The box starts unchecked and one click on it is accepted, hence checked=1; a second accepted
  // click would have turned it back to 0. The last "show" comes after visits to pages 2 and 6, so
  // the state of a page also survives a change of tab.
  EXPECT_TRUE(Contains(out, "control 1013 check shown at=1,1 checked=1 text=\"Code39\""));
  EXPECT_EQ(events.cancelQueries, 1) << "the sheet is closed at the end of input";
}

TEST(ScriptOutput, QuotingEscapesQuotesBackslashesAndControlBytes) {
  struct Case {
    std::u16string text;
    std::string quoted;
  };
  const Case cases[] = {
      {u"", "\"\""},
      {u"plain text", "\"plain text\""},
      {u"say \"hi\"", "\"say \\\"hi\\\"\""},
      {u"C:\\log", "\"C:\\\\log\""},
      {u"Code128\nGS1-128", "\"Code128\\nGS1-128\""},
      {u"\\\"\n", "\"\\\\\\\"\\n\""},
      {u"ｽｷｬﾅ動作", "\"\xEF\xBD\xBD\xEF\xBD\xB7\xEF\xBD\xAC\xEF\xBE\x85\xE5\x8B\x95\xE4\xBD\x9C\""},
      {u"\u00e9\U0001F600", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
      // No control byte reaches the output as it is: a terminal would act on it.
      {u"a\tb\rc", "\"a\\tb\\rc\""},
      {u"\x1b[2J\x1b]0;title\x07", "\"\\x1B[2J\\x1B]0;title\\x07\""},
      {std::u16string(u"a\0b", 3), "\"a\\x00b\""},
      {u"\x01\x1f\x7f~", "\"\\x01\\x1F\\x7F~\""},
      // C1 controls too (a terminal takes U+009B for CSI); U+00A0 is a character.
      {u"\u0080\u009b2J\u009f\u00a0", "\"\\u0080\\u009B2J\\u009F\xC2\xA0\""},
      // An unpaired surrogate stays a unit of its own.
      {u"\xd800\x85", "\"\xED\xA0\x80\\u0085\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quote(c.text), c.quoted) << text::ToUtf8(c.text);
  }
}

// A bad line is quoted in its error as `show` quotes texts; a byte that starts no UTF-8
// character is written as \xNN.
TEST(ScriptErrors, BadInputIsQuotedWithTheSameEscapes) {
  const std::vector<Line> lines = {
      {"frob\x1b]0;owned\x07", "unknown command \"frob\\x1B]0;owned\\x07\""},
      {"\xc2\x9b"
       "2J",
       "unknown command \"\\u009B2J\""},
      {"click \x9b"
       "1",
       "not a number: \"\\x9B1\""},
      {"tab \xe3\x81", "not a number: \"\\xE3\\x81\""},
      {"tab \xe3\x81\x82\\\"", "not a number: \"\xE3\x81\x82\\\\\\\"\""},
      {"select 1013 \x7f", "not a number: \"\\x7F\""},
  };
  const auto [scriptText, expectedErrors] = ScriptOf(lines);
  Harness harness(scriptText);
  PageEvents events;
  RunSheet(harness, events);
  EXPECT_EQ(harness.err.str(), expectedErrors);
}

// Texts set at run time are escaped the same way in `show`.
TEST(ScriptOutput, ShowEscapesControlTexts) {
  Harness harness("show\n");
  // The script is read after WM_INITDIALOG has been handled, so the text set there is already in
  // place when "show" prints the dialog.
  harness.runtime.DialogBox(
      resources::kVersionTemplate, ui::kNoWindow,
      [&harness](ui::Hwnd dialog, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == ui::WM_INITDIALOG) {
          // One text with a quote, a line feed and a backslash, each of which needs an escape of
          // its own.
          harness.runtime.SetText(dialog, kDriverVersionText, u"Driver \"A\" 1.0\nC:\\drv");
        }
        return 0;
      },
      0);
  EXPECT_TRUE(
      Contains(harness.OutputLines(),
               "control 1087 static shown at=8,45 text=\"Driver \\\"A\\\" 1.0\\nC:\\\\drv\""));
  EXPECT_EQ(harness.err.str(), "");
}

// A line is read up to 131,072 bytes (a CR before its LF not counted); a longer one is refused
// and skipped, and the script goes on. An edit field takes at most 32,767 characters.
TEST(ScriptLimits, LongLinesAndLongTextsAreRefusedAndTheScriptGoesOn) {
  // Two bytes for "# " and 131,070 for the rest make exactly 131,072, the longest line accepted.
  // The next string is one byte longer and must be refused.
  const std::string longest = "# " + std::string(131070, 'x');
  const std::string tooLong = longest + "y";
  const std::string fullField(32767, '7');
  // The field entries stay well under the line limit, so it is the field limit that decides: "type
  // 1042 " takes 10 bytes, and 32,767 digits bring the line to 32,777. The entry with 1 << 20
  // digits breaks both limits and is refused for its line length, before its text is looked at.
  // The entry ending in a CR has 131,073 bytes before the line feed and still fits.
  const std::vector<Line> lines = {
      {"tab 2", ""},
      {longest, ""},
      {longest + "\r", ""},
      {tooLong, "the line is longer than 131072 bytes"},
      {"type 1042 " + std::string(1 << 20, '9'), "the line is longer than 131072 bytes"},
      {"type 1042 " + fullField, ""},
      {"type 1042 8" + fullField, "an edit field holds at most 32767 characters"},
      {"type 1042 " + std::string(32768, '9'), "an edit field holds at most 32767 characters"},
      {"show", ""},
      {"type 1042 \x1b[2J\tfield", ""},
      {"show", ""},
  };
  const auto [scriptText, expectedErrors] = ScriptOf(lines);
  Harness harness(scriptText);
  PageEvents events;
  RunSheet(harness, events);
  EXPECT_EQ(harness.err.str(), expectedErrors);
  const std::vector<std::string> out = harness.OutputLines();
  // Printed by the first "show", after two longer texts were refused. The field still holds the
  // 32,767 sevens, so a refused text neither replaces the old one nor is cut to fit.
  EXPECT_TRUE(Contains(out, "control 1042 edit shown at=6,122 text=\"" + fullField + "\""));
  EXPECT_TRUE(Contains(out, "control 1042 edit shown at=6,122 text=\"\\x1B[2J\\tfield\""));
}

// One message as the dialog procedure got it, kept so that it can be compared after the modal call
// has returned.
struct Recorded {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const Recorded&) const = default;
};

// Each command is delivered to the active dialog as the matching notification.
TEST(ScriptCommands, CommandsReachTheActiveDialog) {
  // The dialog procedure returns 0 to everything, so "ok" and "close" leave the dialog open: the
  // last "show" still prints it, and the end of input then closes it. "close" arrives as IDCANCEL,
  // and the final WM_CLOSE comes from the end of input. In "type 1004  12 " one blank ends the id,
  // and the rest, blanks included, is the text.
  Harness harness(
      "click 1047\n"
      "select 1003 1\n"
      "type 1004  12 \n"
      "show\n"
      "spin 1065 up\n"
      "key 229\n"
      "keydown 230\n"
      "keyup 230\n"
      "ok\n"
      "close\n"
      "show\n");
  std::vector<Recorded> recorded;
  ui::Runtime& runtime = harness.runtime;
  harness.runtime.DialogBox(
      resources::kCodeOptionsTemplate, ui::kNoWindow,
      [&](ui::Hwnd dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        switch (message) {
          case ui::WM_INITDIALOG:
            for (const char16_t* name : {u"Code39", u"NW-7", u"WPC Addon"}) {
              runtime.ListAppend(dialog, kSymbologyList, name);
            }
            // Selecting from code is not reported back to the dialog: the one CBN_SELCHANGE
            // expected below is the script's own. The same holds for the position set two lines
            // further down, which gives no WM_VSCROLL.
            runtime.ListSelect(dialog, kSymbologyList, 0);
            runtime.SetUpDownRange(dialog, kMinLengthSpin, 0, 20);
            // The start value shows where "spin" counts from: going up from 4 would give 5, but
            // the typed 12 replaces it first and the result is 13, which lies within 0 to 20.
            runtime.SetUpDownPos(dialog, kMinLengthSpin, 4);
            break;
          case ui::WM_COMMAND:
          case ui::WM_VSCROLL:
          case ui::WM_KEYDOWN:
          case ui::WM_KEYUP:
          case ui::WM_CLOSE:
            recorded.push_back({message, wParam, lParam});
            break;
          default:
            break;
        }
        return 0;
      },
      0);

  // A WM_COMMAND packs the control id into the low word of wParam and the notification code into
  // the high word. "type" and "show" have no row, since neither sends a message that is recorded.
  // "key" has two rows, a press and a release, while "keydown" and "keyup" give one each.
  const std::vector<Recorded> expected = {
      {ui::WM_COMMAND, ui::MakeWParam(kReadEnabledBox, ui::BN_CLICKED), 0},
      {ui::WM_COMMAND, ui::MakeWParam(kSymbologyList, ui::CBN_SELCHANGE), 0},
      {ui::WM_VSCROLL, ui::MakeWParam(ui::SB_THUMBPOSITION, 13), kMinLengthSpin},
      {ui::WM_VSCROLL, ui::SB_ENDSCROLL, kMinLengthSpin},
      {ui::WM_KEYDOWN, 229, 0},
      {ui::WM_KEYUP, 229, 0},
      {ui::WM_KEYDOWN, 230, 0},
      {ui::WM_KEYUP, 230, 0},
      {ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, 0), 0},
      {ui::WM_COMMAND, ui::MakeWParam(ui::IDCANCEL, 0), 0},
      {ui::WM_CLOSE, 0, 0},
  };
  // Stops the test when a message is missing, because the loop below indexes both lists with the
  // same number.
  ASSERT_EQ(recorded.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(recorded[i].message, expected[i].message) << i;
    if (expected[i].message == ui::WM_VSCROLL) {
      // The new position rides with the first notification only.
      if (ui::LowWord(expected[i].wParam) == ui::SB_THUMBPOSITION) {
        EXPECT_EQ(recorded[i].wParam, expected[i].wParam) << i;
      } else {
        EXPECT_EQ(ui::LowWord(recorded[i].wParam), ui::LowWord(expected[i].wParam)) << i;
      }
      // For WM_VSCROLL it is lParam that tells which up-down control moved, so it is compared as
      // well.
      EXPECT_EQ(recorded[i].lParam, expected[i].lParam) << i;
    } else {
      EXPECT_EQ(recorded[i].wParam, expected[i].wParam) << i;
    }
  }
  const std::vector<std::string> out = harness.OutputLines();
  // The typed text keeps its blanks; the arrow then takes it as the position and steps on.
  EXPECT_TRUE(Contains(out, "control 1004 edit shown at=27,41 text=\" 12 \""));
  EXPECT_TRUE(Contains(out, "control 1004 edit shown at=27,41 text=\"13\""));
  // The up-down control and its edit field agree after the step: both are at 13.
  EXPECT_TRUE(Contains(out, "control 1065 updown shown at=46,39 pos=13 range=0,20"));
  EXPECT_TRUE(Contains(out, "control 1047 check shown at=3,9 checked=1 text=\"読取有効\""));
  EXPECT_TRUE(Contains(
      out, "control 1003 list shown at=49,7 sel=1 items=\"Code39\",\"NW-7\",\"WPC Addon\""));
  EXPECT_EQ(harness.err.str(), "");
}

// The full screen of the Scanner operation template after a page-like set-up, moved list
// included.
TEST(ScriptShow, ScannerOperationTemplateInFull) {
  Harness harness("show\n");
  ui::Runtime& runtime = harness.runtime;
  runtime.DialogBox(
      resources::kScannerOperationTemplate, ui::kNoWindow,
      [&](ui::Hwnd dialog, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message != ui::WM_INITDIALOG) {
          return 0;
        }
        runtime.ListAppend(dialog, kReadModeList, u"単発読み");
        runtime.ListAppend(dialog, kReadModeList, u"連続読み");
        runtime.ListSelect(dialog, kReadModeList, 1);
        runtime.ListAppend(dialog, kFilterModeList, u"\"A\"");
        runtime.ListSelect(dialog, kFilterModeList, 0);
        for (int id : {kSwingAngleList, kLaserFocusList, kOutputDestinationList, kSuffixCodeList,
                       kDecodeLevelList, kReadMethodList}) {
          runtime.ShowControl(dialog, id, false);
        }
        // Puts this list where the first of the six hidden ones stands, at 6,18. The output
        // follows the template and not the position on screen, so the moved list is still printed
        // after all six.
        runtime.MoveControl(dialog, kFilterModeList, ui::Point{6, 18});
        const int updowns[][4] = {{kVerifyCountArrows, 0, 9, 3},
                                  {kReadCountArrows, 1, 9, 1},
                                  {kReadTimeoutArrows, 1, 9, 5},
                                  {kFilterStartArrows, 1, 8, 8}};
        // Each row holds the control, its lowest and highest value and its position. No text is
        // set for the edit fields, yet they are expected to show the same numbers, for instance
        // "3" in control 1042 for position 3, so a position set here also reaches the field that
        // belongs to the arrows.
        for (const auto& u : updowns) {
          runtime.SetUpDownRange(dialog, u[0], u[1], u[2]);
          runtime.SetUpDownPos(dialog, u[0], u[3]);
        }
        return 1;
      },
      0);
  // Comparing the whole output, not single lines, fixes the order of the controls too and rules
  // out any extra line.
  EXPECT_EQ(harness.out.str(),
            "window dialog caption=\"ｽｷｬﾅ動作\"\n"
            "control 1032 list shown at=6,6 sel=1 items=\"単発読み\",\"連続読み\"\n"
            "control 1083 list hidden at=6,18 sel=-1 items=\n"
            "control 1084 list hidden at=6,30 sel=-1 items=\n"
            "control 1030 list hidden at=6,42 sel=-1 items=\n"
            "control 1033 list hidden at=6,54 sel=-1 items=\n"
            "control 1038 list hidden at=6,66 sel=-1 items=\n"
            "control 1034 list hidden at=6,78 sel=-1 items=\n"
            "control 1072 list shown at=6,18 sel=0 items=\"\\\"A\\\"\"\n"
            "control 1035 static shown at=6,105 text=\"照合\\n回数\"\n"
            "control 1036 static shown at=41,105 text=\"読取\\n回数\"\n"
            "control 1039 static shown at=69,105 text=\"ﾀｲﾑｱｳﾄ時間\"\n"
            "control 1090 static shown at=98,105 text=\"ﾌｨﾙﾀ開\\n始時間\"\n"
            "control 1042 edit shown at=6,122 text=\"3\"\n"
            "control 1059 updown shown at=24,111 pos=3 range=0,9\n"
            "control 1043 edit shown at=40,122 text=\"1\"\n"
            "control 1061 updown shown at=53,108 pos=1 range=1,9\n"
            "control 1044 edit shown at=70,122 text=\"5\"\n"
            "control 1062 updown shown at=82,109 pos=5 range=1,9\n"
            "control 1037 edit shown at=98,122 text=\"8\"\n"
            "control 1010 updown shown at=113,109 pos=8 range=1,8\n");
  EXPECT_EQ(harness.err.str(), "");
}

TEST(ScriptShow, CalibrationTemplateInFull) {
  Harness harness("show\n");
  harness.runtime.DialogBox(resources::kCalibrationTemplate, ui::kNoWindow, DoNothing, 0);
  // A control whose id is -1 is printed like any other, with its id as a negative number.
  EXPECT_EQ(harness.out.str(),
            "window dialog caption=\"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ\"\n"
            "control -1 static shown at=10,48 "
            "text=\"ﾄﾘｶﾞｷｰを押すと、ﾚｰｻﾞｽｷｬﾅの振れ角調整を開始します。\"\n");
  EXPECT_EQ(harness.err.str(), "");
}

// The kind words of the output, written out here rather than taken from the front-end.
const char* KindName(ui::ControlKind kind) {
  constexpr std::pair<ui::ControlKind, const char*> kNames[] = {
      {ui::ControlKind::Check, "check"},   {ui::ControlKind::Button, "button"},
      {ui::ControlKind::List, "list"},     {ui::ControlKind::Edit, "edit"},
      {ui::ControlKind::UpDown, "updown"}, {ui::ControlKind::Static, "static"},
      {ui::ControlKind::Icon, "icon"},
  };
  for (const auto& [k, name] : kNames) {
    if (k == kind) {
      return name;
    }
  }
  // A kind without a name in the table gives a word that matches no output line, so the comparison
  // of that control fails visibly.
  return "?";
}

// Every template, shown as it comes: one window line, then one line per control in template
// order with its template place, visibility and text.
TEST(ScriptShow, EveryTemplateAsItComes) {
  for (int id : {kCodeOptionsTemplate, kReadCodesTemplate, kScannerOperationTemplate,
                 kScannerOperation2Template, kOthersTemplate, kVersionTemplate,
                 kReadNotificationTemplate, kReadKeysTemplate, kCalibrationTemplate}) {
    SCOPED_TRACE(id);
    // The expectations are taken from the same template that the runtime shows, so a changed
    // template needs no change here.
    const ui::DialogTemplate* dialog = resources::SkvsetModule().FindDialog(id);
    ASSERT_NE(dialog, nullptr);
    // A script is used up by one dialog, so each template gets a harness of its own.
    Harness harness("show\n");
    harness.runtime.DialogBox(id, ui::kNoWindow, DoNothing, 0);
    EXPECT_EQ(harness.err.str(), "");
    EXPECT_TRUE(harness.runtime.WindowStack().empty()) << "closed at the end of input";

    const std::vector<std::string> lines = harness.OutputLines();
    // One line for the window and one for each control. The count is asserted because the loop
    // below reads lines[i + 1] for every control.
    ASSERT_EQ(lines.size(), dialog->controls.size() + 1);
    EXPECT_EQ(lines[0], "window dialog caption=" + Quote(dialog->caption));
    for (size_t i = 0; i < dialog->controls.size(); ++i) {
      const ui::ControlTemplate& control = dialog->controls[i];
      const std::string head =
          "control " + std::to_string(control.id) + " " + KindName(control.kind) + " " +
          ((control.style & ui::WS_VISIBLE) != 0 ? "shown" : "hidden") +
          " at=" + std::to_string(control.x) + "," + std::to_string(control.y) + " ";
      const std::string& line = lines[i + 1];
      // Asserted and not merely expected: on a shorter line the substr call below would start past
      // the end and throw.
      ASSERT_EQ(line.substr(0, head.size()), head) << line;
      const std::string tail = line.substr(head.size());
      switch (control.kind) {
        case ui::ControlKind::Check:
          EXPECT_EQ(tail, "checked=0 text=" + Quote(control.text));
          break;
        case ui::ControlKind::List:
          EXPECT_EQ(tail, "sel=-1 items=");
          break;
        case ui::ControlKind::Edit:
          // Checked for its form alone, and the whole rest of the line has to match. An empty text
          // passes, as do numbers such as 20 or -5.
          EXPECT_TRUE(std::regex_match(tail, std::regex("text=\"-?[0-9]*\""))) << tail;
          break;
        case ui::ControlKind::UpDown:
          // Unlike the edit pattern this one wants at least one digit in each place, because an
          // up-down control has a position and a range even when nobody has set them.
          EXPECT_TRUE(std::regex_match(tail, std::regex("pos=-?[0-9]+ range=-?[0-9]+,-?[0-9]+")))
              << tail;
          break;
        case ui::ControlKind::Icon:
          EXPECT_EQ(tail, "icon=" + std::to_string(control.iconId));
          break;
        case ui::ControlKind::Button:
        case ui::ControlKind::Static:
          EXPECT_EQ(tail, "text=" + Quote(control.text));
          break;
      }
    }
  }
}

// What is open at the end of input is closed from the top down, so every script ends.
TEST(ScriptEnd, MessageBoxThenDialogAreClosed) {
  struct Case {
    uint32_t flags;
    int answer;
  };
  // The answer at the end of input depends on the buttons: a yes/no box is closed with No, a box
  // with OK alone with OK.
  const Case cases[] = {
      {ui::MB_YESNO | ui::MB_ICONEXCLAMATION, ui::IDNO},
      {ui::MB_OK | ui::MB_ICONHAND, ui::IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Harness harness("# nothing but a comment\n");
    std::vector<int> answers;
    std::vector<uint32_t> closes;
    ui::Runtime& runtime = harness.runtime;
    runtime.DialogBox(
        resources::kCalibrationTemplate, ui::kNoWindow,
        [&](ui::Hwnd dialog, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
          if (message == ui::WM_INITDIALOG) {
            // The box is opened from this posted message and not from WM_INITDIALOG itself, so it
            // stands above a dialog that is already running.
            runtime.Post(dialog, ui::WM_USER);
          } else if (message == ui::WM_USER) {
            answers.push_back(runtime.MessageBox(dialog, u"text", u"caption", c.flags));
          } else if (message == ui::WM_CLOSE) {
            closes.push_back(message);
          }
          return 0;
        },
        0);
    // The box has to be closed first: MessageBox is called inside the dialog procedure, and the
    // dialog cannot handle its own WM_CLOSE until that call has returned.
    EXPECT_EQ(answers, std::vector<int>{c.answer});
    EXPECT_EQ(closes.size(), 1u) << "the dialog gets one close request";
    // The script has no "show", so the box announces itself and the dialog below it leaves no
    // line.
    EXPECT_EQ(harness.out.str(),
              "msgbox caption=\"caption\" text=\"text\" flags=" + std::to_string(c.flags) + "\n");
    EXPECT_EQ(harness.err.str(), "");
  }
}

TEST(ScriptEnd, SheetIsClosedByItsCloseButtonAndARefusalDoesNotHang) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    Harness harness("tab 1\n");
    PageEvents events;
    events.refuseCancel = refuse;
    // The result is 0 whether or not a page refuses, so a refusal cannot keep PropertySheet from
    // returning.
    EXPECT_EQ(RunSheet(harness, events), 0);
    // How often a refusing page is asked is left open; without a refusal one query has to be
    // enough.
    EXPECT_GE(events.cancelQueries, 1);
    if (!refuse) {
      EXPECT_EQ(events.cancelQueries, 1);
    }
    EXPECT_EQ(harness.err.str(), "");
  }
}

}  // namespace
