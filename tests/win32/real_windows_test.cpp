// What the platform's own windows take and show that only its own calls reach: the keys that change
// the sheet's page and the function keys that stand for the trigger keys, pressed as a person
// presses them, and the calibration dialog's caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // On a control of the page that shows, not of the one the key hid.
    HWND focus = GetFocus();
    EXPECT_TRUE(focus != nullptr && IsWindowVisible(focus));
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

struct TriggerKeyCase {
  const char* name;
  WPARAM key;
  uintptr_t trigger;
};

void PrintTo(const TriggerKeyCase& c, std::ostream* os) { *os << c.name; }

class TriggerKeys : public ::testing::TestWithParam<TriggerKeyCase> {};

// A desktop keyboard has no trigger key: F5 to F8 pressed and released in the calibration dialog,
// whose focused static drops every key, reach the dialog's procedure as the terminal's trigger
// keys, pressed and released.
TEST_P(TriggerKeys, FunctionKeysReachTheDialogAsTriggerKeys) {
  const TriggerKeyCase& c = GetParam();
  test_support::StepFrontEnd frontEnd;
  ui::Runtime rt{resources::SkvsetModule()};
  rt.SetFrontEnd(&frontEnd);
  std::vector<std::string> heard;
  const ui::WindowProc dialog = [&](ui::Hwnd, uint32_t message, uintptr_t wParam,
                                    intptr_t) -> intptr_t {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
      heard.push_back((message == WM_KEYDOWN ? "down " : "up ") + std::to_string(wParam));
    }
    return message == WM_INITDIALOG ? 1 : 0;
  };
  frontEnd.Then([&](ui::Runtime&) {
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    PostMessageW(focus, WM_KEYDOWN, c.key, 1);
    PostMessageW(focus, WM_KEYUP, c.key, static_cast<LPARAM>(0xC0000001u));
  });
  frontEnd.Then([&](ui::Runtime& runtime) {
    const std::string trigger = std::to_string(c.trigger);
    EXPECT_EQ(heard, (std::vector<std::string>{"down " + trigger, "up " + trigger}));
    runtime.EndDialog(runtime.ActiveWindow(), 0);
  });
  rt.DialogBox(resources::kCalibrationTemplate, ui::kNoWindow, dialog, 0);
  rt.SetFrontEnd(nullptr);
}

const TriggerKeyCase kTriggerKeyCases[] = {
    {"F5", VK_F5, 229},
    {"F6", VK_F6, 230},
    {"F7", VK_F7, 233},
    {"F8", VK_F8, 234},
};

INSTANTIATE_TEST_SUITE_P(Cases, TriggerKeys, ::testing::ValuesIn(kTriggerKeyCases),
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
