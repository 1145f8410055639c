// Where the platform's own sheet and controls behave otherwise than the stand-in runtime: each
// difference docs/windows.md lists, shown on the real windows. The pages tests that rest on the
// stand-in's side of these rows are left out of the Windows run (CMakeLists.txt beside this).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "tests/platform/ui/test_windows.h"
#include "tests/support/sheet_pages.h"
#include "tests/support/step_front_end.h"

namespace {

using resources::kScannerOperationTemplate;
// The verify count's field at 6,122 28x14 and its up-down at 24,111 10x17.
using resources::scanner_operation::kVerifyCountArrows;
using resources::scanner_operation::kVerifyCountBox;

struct Fixture {
  Fixture() { rt.SetFrontEnd(&frontEnd); }
  ~Fixture() { rt.SetFrontEnd(nullptr); }
  ui::Runtime rt{resources::SkvsetModule()};
  test_support::StepFrontEnd frontEnd;
  std::vector<std::string> seen;

  // A page that records the sheet's notifications and answers each with 0.
  ui::WindowProc Recorder(const std::string& name) {
    return [this, name](ui::Hwnd, uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
      if (message != ui::WM_NOTIFY) {
        return message == ui::WM_INITDIALOG ? 1 : 0;
      }
      const int32_t code = reinterpret_cast<const ui::NotifyHeader*>(lParam)->code;
      if (code == ui::PSN_SETACTIVE || code == ui::PSN_KILLACTIVE || code == ui::PSN_APPLY) {
        seen.push_back(name + (code == ui::PSN_SETACTIVE    ? " active"
                               : code == ui::PSN_KILLACTIVE ? " left"
                                                            : " apply"));
      }
      return 0;
    };
  }
  ui::Hwnd Page(int index) const {
    for (ui::Hwnd hwnd : rt.WindowStack()) {
      const ui::WindowState state = rt.Inspect(hwnd);
      if (state.kind == ui::WindowKind::Sheet) {
        return state.pages.at(static_cast<size_t>(index));
      }
    }
    return ui::kNoWindow;
  }
  ui::ControlState Control(int id) const {
    for (const ui::ControlState& control : rt.Inspect(Page(0)).controls) {
      if (control.id == id) {
        return control;
      }
    }
    ADD_FAILURE() << "no control " << id;
    return {};
  }
};

// The desktop's OK asks the current page to be left before any page applies; the terminal's
// goes straight to the applies. Both are done when the press returns.
TEST(RealSheet, OkAsksTheCurrentPageToBeLeftBeforeTheApplies) {
  Fixture f;
  f.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputTab(1); }).Then([&](ui::Runtime& rt) {
    EXPECT_TRUE(rt.InputOk());
    EXPECT_EQ(f.seen, (std::vector<std::string>{"A active", "A left", "B active", "B left",
                                                "A apply", "B apply"}));
  });
  const ui::PageSpec pages[2] = {
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, f.Recorder("A")),
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, f.Recorder("B"))};
  EXPECT_EQ(test_support::RunSheetOf(f.rt, pages), 1);
}

// An up-down aligned to the right of its field takes its place at the field's right edge and
// the field gives up that width; the stand-in leaves both where the template put them.
TEST(RealSheet, UpDownTakesTheRightEdgeOfItsField) {
  Fixture f;
  f.frontEnd.Then([&](ui::Runtime&) {
    const ui::Rect field = f.Control(kVerifyCountBox).rect;
    const ui::Rect spin = f.Control(kVerifyCountArrows).rect;
    EXPECT_EQ(field.x, 6);
    EXPECT_EQ(field.y, 122);
    EXPECT_LT(field.width, 28);
    EXPECT_NEAR(spin.x, field.x + field.width, 1);  // it overlaps the field's border
    EXPECT_EQ(spin.y, field.y);
    EXPECT_EQ(spin.height, field.height);
  });
  f.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputClose(); });
  const ui::PageSpec pages[1] = {
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, f.Recorder("A"))};
  EXPECT_EQ(test_support::RunSheetOf(f.rt, pages), 0);
}

// A page whose apply answers stay keeps the sheet open on the page that shows, as the stand-in
// does.
TEST(RealSheet, AnApplyThatStaysKeepsThePageShowing) {
  Fixture f;
  int showing = -1;
  f.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputTab(1); })
      .ThenInput([](ui::Runtime& rt) { return rt.InputOk(); })
      .Then([&](ui::Runtime& rt) {
        for (ui::Hwnd hwnd : rt.WindowStack()) {
          if (rt.Inspect(hwnd).kind == ui::WindowKind::Sheet) {
            showing = rt.Inspect(hwnd).currentPage;
          }
        }
      })
      .ThenInput([](ui::Runtime& rt) { return rt.InputClose(); });
  const ui::WindowProc recordA = f.Recorder("A");
  const ui::WindowProc staying = [&](ui::Hwnd hwnd, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) -> intptr_t {
    const intptr_t answer = recordA(hwnd, message, wParam, lParam);
    const bool apply = message == ui::WM_NOTIFY &&
                       reinterpret_cast<const ui::NotifyHeader*>(lParam)->code == ui::PSN_APPLY;
    return apply ? ui::PSNRET_INVALID_NOCHANGEPAGE : answer;
  };
  const ui::PageSpec pages[2] = {
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, staying),
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, f.Recorder("B"))};
  EXPECT_EQ(test_support::RunSheetOf(f.rt, pages), 0);
  EXPECT_EQ(showing, 1);
  EXPECT_EQ(f.seen,
            (std::vector<std::string>{"A active", "A left", "B active", "B left", "A apply"}));
}

// The real up-down reads its field's text whenever its position is asked for, so what a person
// typed shows at once; the stand-in shows its last position until a spin or a read.
TEST(RealUpDown, PositionFollowsTheTypedTextAtOnce) {
  Fixture f;
  f.frontEnd.Then([&](ui::Runtime& rt) {
    rt.SetUpDownRange(f.Page(0), kVerifyCountArrows, 0, 9);
    rt.SetUpDownPos(f.Page(0), kVerifyCountArrows, 5);
    EXPECT_TRUE(rt.InputType(kVerifyCountBox, u"7")) << rt.LastInputError();
    EXPECT_EQ(f.Control(kVerifyCountArrows).position, 7);
  });
  f.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputClose(); });
  const ui::PageSpec pages[1] = {
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, f.Recorder("A"))};
  EXPECT_EQ(test_support::RunSheetOf(f.rt, pages), 0);
}

// An edit field keeps its template's text, and an up-down whose range nobody set has the
// platform's default, high to low; the stand-in empties the field and counts 0 to 100.
TEST(RealDialog, EditKeepsTheTemplatesTextAndAnUnsetRangeRunsHighToLow) {
  ui::Runtime rt{ui_test::kModule};
  test_support::StepFrontEnd frontEnd;
  rt.SetFrontEnd(&frontEnd);
  frontEnd.Then([](ui::Runtime& r) {
    const ui::Hwnd dialog = r.ActiveWindow();
    const ui::WindowState state = r.Inspect(dialog);
    ASSERT_EQ(state.controls.size(), ui_test::kDialogControls.size());
    EXPECT_EQ(state.controls[3].text, u"ignored");
    EXPECT_EQ(state.controls[4].low, 100);
    EXPECT_EQ(state.controls[4].high, 0);
    r.EndDialog(dialog, 0);
  });
  rt.DialogBox(
      ui_test::kDialogId, ui::kNoWindow,
      [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }, 0);
  rt.SetFrontEnd(nullptr);
}

// A message box with an OK button only answers OK when a quit ends it, as when Escape does; the
// stand-in answers Cancel.
TEST(RealMessageBox, AnOkOnlyBoxEndedByAQuitAnswersOk) {
  ui::Runtime rt{ui_test::kModule};
  test_support::StepFrontEnd frontEnd;
  rt.SetFrontEnd(&frontEnd);
  frontEnd.ThenQuit(3);
  EXPECT_EQ(rt.MessageBox(ui::kNoWindow, u"not put back", u"Cap", ui::MB_OK | ui::MB_ICONHAND),
            ui::IDOK);
  rt.SetFrontEnd(nullptr);
}

// A window whose procedure refuses its creation is gone without a WM_DESTROY: the platform
// destroys what it never finished making. The stand-in sends WM_DESTROY.
TEST(RealWindow, ARefusedCreationGetsNoDestroy) {
  ui::Runtime rt{ui_test::kModule};
  std::vector<std::string> log;
  const ui::Hwnd hwnd = rt.CreateWindow(
      {u"Class",
       u"Refused",
       ui::WS_VISIBLE,
       {0, 0, 0, 0},
       ui::kNoWindow,
       [&](ui::Hwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
         ui_test::Record(log, message, wParam, lParam);
         return message == ui::WM_CREATE ? -1 : rt.DefWindowProc(window, message, wParam, lParam);
       }});
  EXPECT_EQ(hwnd, ui::kNoWindow);
  EXPECT_EQ(log, std::vector<std::string>{"message 1"});
  EXPECT_TRUE(rt.WindowStack().empty());
}

// The combo box finds a prefix whatever the letters' case; the stand-in compares them as they are.
TEST(RealList, SelectStringIgnoresCase) {
  Fixture f;
  f.frontEnd.Then([&](ui::Runtime& rt) {
    const ui::Hwnd page = f.Page(0);
    rt.ListReset(page, resources::scanner_operation::kReadModeList);
    rt.ListAppend(page, resources::scanner_operation::kReadModeList, u"UPC");
    rt.ListAppend(page, resources::scanner_operation::kReadModeList, u"Code39");
    EXPECT_EQ(rt.ListSelectString(page, resources::scanner_operation::kReadModeList, u"code"), 1);
    EXPECT_EQ(rt.ListSelection(page, resources::scanner_operation::kReadModeList), 1);
  });
  f.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputClose(); });
  const ui::PageSpec pages[1] = {
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, f.Recorder("A"))};
  EXPECT_EQ(test_support::RunSheetOf(f.rt, pages), 0);
}

struct SpinCase {
  const char* name;
  int low, high, start;
  std::u16string typed;  // empty: nothing typed
  int delta;
  int position;  // after the arrow, as the real control reports it
};

void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class RealUpDown : public ::testing::TestWithParam<SpinCase> {};

// A range given high to low runs the arrows the other way (the stand-in treats it as low to
// high), and a number with blanks around it is no number to the real control.
TEST_P(RealUpDown, ArrowPressAfterTyping) {
  const SpinCase& c = GetParam();
  Fixture f;
  f.frontEnd.Then([&](ui::Runtime& rt) {
    const ui::Hwnd page = f.Page(0);
    rt.SetUpDownRange(page, kVerifyCountArrows, c.low, c.high);
    rt.SetUpDownPos(page, kVerifyCountArrows, c.start);
    if (!c.typed.empty()) {
      EXPECT_TRUE(rt.InputType(kVerifyCountBox, c.typed)) << rt.LastInputError();
    }
    EXPECT_TRUE(rt.InputSpin(kVerifyCountArrows, c.delta)) << rt.LastInputError();
    EXPECT_EQ(rt.GetUpDownPos(page, kVerifyCountArrows), c.position);
  });
  f.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputClose(); });
  const ui::PageSpec pages[1] = {
      test_support::PageOf(f.rt.module(), kScannerOperationTemplate, f.Recorder("A"))};
  test_support::RunSheetOf(f.rt, pages);
}

const SpinCase kSpinCases[] = {
    {.name = "UpWithinRange",
     .low = 0,
     .high = 99,
     .start = 5,
     .typed = u"",
     .delta = +1,
     .position = 6},
    {.name = "UpStopsAtTheTop",
     .low = 0,
     .high = 99,
     .start = 99,
     .typed = u"",
     .delta = +1,
     .position = 99},
    {.name = "UpInAHighToLowRangeGoesDown",
     .low = 255,
     .high = 67,
     .start = 80,
     .typed = u"",
     .delta = +1,
     .position = 79},
    {.name = "TypedNumberIsTakenFirst",
     .low = 0,
     .high = 99,
     .start = 5,
     .typed = u"40",
     .delta = +1,
     .position = 41},
    {.name = "TypedNumberWithBlanksIsRefused",
     .low = 0,
     .high = 99,
     .start = 5,
     .typed = u" 9 ",
     .delta = +1,
     .position = 6},
};

INSTANTIATE_TEST_SUITE_P(Cases, RealUpDown, ::testing::ValuesIn(kSpinCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
