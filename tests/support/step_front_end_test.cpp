// The step front-end fails a test that leaves steps unrun or runs out of them.

#include "tests/support/step_front_end.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/ui/test_windows.h"
#include "tests/support/input_steps.h"

namespace {

using test_support::Step;

// Runs a dialog that ends on the command Cancel through `steps`; returns how many ran.
int RunDialog(const std::vector<Step>& steps) {
  ui::Runtime runtime{ui_test::kModule};
  test_support::StepFrontEnd frontEnd;
  runtime.SetFrontEnd(&frontEnd);
  int ran = 0;
  for (const Step& step : steps) {
    frontEnd.Then([&ran, step](ui::Runtime& rt) {
      ++ran;
      step(rt);
    });
  }
  runtime.DialogBox(
      ui_test::kDialogId, ui::kNoWindow,
      [&runtime](ui::Hwnd dialog, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
        if (message == ui::WM_COMMAND && ui::LowWord(wParam) == ui::IDCANCEL) {
          runtime.EndDialog(dialog, 0);
        }
        return 0;
      },
      0);
  runtime.SetFrontEnd(nullptr);
  return ran;
}

TEST(StepFrontEnd, EveryStepRunPasses) {
  EXPECT_EQ(RunDialog({test_support::Click(ui_test::kCheck), test_support::Close()}), 2);
}

TEST(StepFrontEnd, AStepLeftAfterTheDialogClosedFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      RunDialog({test_support::Close(),
                 [](ui::Runtime&) { ADD_FAILURE() << "a step after the close ran"; }}),
      "1 step(s) left unrun");
}

TEST(StepFrontEnd, RunningOutOfStepsFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(RunDialog({test_support::Click(ui_test::kCheck)}),
                          "the runtime waits for input after the last step");
}

}  // namespace
