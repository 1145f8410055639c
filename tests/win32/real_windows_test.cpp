// What the platform's own windows take and show that only its own calls reach: the keys that change
// the sheet's page, pressed as a person presses them, and the calibration dialog's caption.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "tests/support/sheet_pages.h"
#include "tests/support/step_front_end.h"
// Last: from here on the runtime's constants are the platform's macros.
#include "platform/ui/win32/windows_api.h"

namespace {

constexpr int kScannerOperation = resources::kScannerOperationTemplate;

intptr_t Blank(ui::Hwnd, uint32_t message, uintptr_t, intptr_t) {
  return message == WM_INITDIALOG ? 1 : 0;
}

struct PageKeyCase {
  const char* name;
  bool control, shift;
  WPARAM key;
  int page;  // showing after the key, from the first of three
};

void PrintTo(const PageKeyCase& c, std::ostream* os) { *os << c.name; }

class SheetPageKeys : public ::testing::TestWithParam<PageKeyCase> {};

// The keys a person on Windows changes the page with, pressed in the focused control: the
// sheet's modal loop under Wine leaves them to the dialog manager, which does not know them.
TEST_P(SheetPageKeys, ChangeThePageFromTheFocusedControl) {
  const PageKeyCase& c = GetParam();
  test_support::StepFrontEnd frontEnd;
  ui::Runtime rt{resources::SkvsetModule()};
  rt.SetFrontEnd(&frontEnd);
  frontEnd.Then([&](ui::Runtime&) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = c.control ? 0x80 : 0;
    keys[VK_SHIFT] = c.shift ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    PostMessageW(focus, WM_KEYDOWN, c.key, 1);
  });
  frontEnd.Then([&](ui::Runtime& rt) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    for (ui::Hwnd hwnd : rt.WindowStack()) {
      if (rt.Inspect(hwnd).kind == ui::WindowKind::Sheet) {
        EXPECT_EQ(rt.Inspect(hwnd).currentPage, c.page);
      }
    }
  });
  frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputClose(); });
  const ui::PageSpec pages[3] = {test_support::PageOf(rt.module(), kScannerOperation, Blank),
                                 test_support::PageOf(rt.module(), kScannerOperation, Blank),
                                 test_support::PageOf(rt.module(), kScannerOperation, Blank)};
  EXPECT_EQ(test_support::RunSheetOf(rt, pages), 0);
  rt.SetFrontEnd(nullptr);
}

const PageKeyCase kPageKeyCases[] = {
    {"CtrlTabNext", true, false, VK_TAB, 1},
    {"CtrlShiftTabPreviousFromTheFirstIsTheLast", true, true, VK_TAB, 2},
    {"CtrlPageDownNext", true, false, VK_NEXT, 1},
    {"CtrlPageUpPreviousFromTheFirstIsTheLast", true, false, VK_PRIOR, 2},
    {"TabAloneStaysOnThePage", false, false, VK_TAB, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetPageKeys, ::testing::ValuesIn(kPageKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The calibration dialog's template has no system menu, so its caption has no close button on the
// desktop; the terminal draws one ([×]) on every dialog's frame.
TEST(RealDialog, TheCalibrationDialogHasNoCloseButton) {
  test_support::StepFrontEnd frontEnd;
  ui::Runtime rt{resources::SkvsetModule()};
  rt.SetFrontEnd(&frontEnd);
  frontEnd.Then([&](ui::Runtime& runtime) {
    HWND dialog = GetActiveWindow();
    ASSERT_NE(dialog, nullptr);
    RECT frame;
    GetWindowRect(dialog, &frame);
    // Where the close button stands on a caption that has one.
    const int x = frame.right - GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXSIZE) / 2;
    const int y = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    EXPECT_NE(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTCLOSE);
    EXPECT_EQ(GetWindowLongPtrW(dialog, GWL_STYLE) & WS_SYSMENU, 0);
    runtime.EndDialog(runtime.ActiveWindow(), 0);
  });
  rt.DialogBox(resources::kCalibrationTemplate, ui::kNoWindow, Blank, 0);
  rt.SetFrontEnd(nullptr);
}

}  // namespace
