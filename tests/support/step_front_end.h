#pragma once
// An in-process front-end for tests: a queue of steps, one run each time the runtime waits for
// input, and a record of the message boxes that opened. Running out of steps while the runtime
// still waits is a test failure (and ends every loop, so the test cannot hang); so is a step
// left unrun when the front-end goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui.h"

namespace test_support {

// An input call that must be accepted; a refusal fails the test with the runtime's reason.
inline std::function<void(ui::Runtime&)> Input(std::function<bool(ui::Runtime&)> input) {
  return [input = std::move(input)](ui::Runtime& runtime) {
    EXPECT_TRUE(input(runtime)) << "input refused: " << runtime.LastInputError();
  };
}

// The quit request, as a front-end posts it for a signal that ends the program.
inline std::function<void(ui::Runtime&)> Quit(int exitCode = 0) {
  return [exitCode](ui::Runtime& runtime) { runtime.PostQuit(exitCode); };
}

class StepFrontEnd : public ui::FrontEnd {
 public:
  using Step = std::function<void(ui::Runtime&)>;

  StepFrontEnd() = default;
  StepFrontEnd(const StepFrontEnd&) = delete;
  StepFrontEnd& operator=(const StepFrontEnd&) = delete;
  ~StepFrontEnd() override {
    if (!steps_.empty()) {
      ADD_FAILURE() << steps_.size() << " step(s) left unrun: the runtime stopped waiting early";
    }
  }

  struct Box {
    std::u16string text;
    std::u16string caption;
    uint32_t flags;
    ui::Hwnd owner;
    ui::Hwnd hwnd;
  };

  // Runs `step` at the next wait for input.
  StepFrontEnd& Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // Runs `steps` at the next waits, one each.
  StepFrontEnd& ThenEach(const std::vector<Step>& steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
    return *this;
  }
  // An input call that must be accepted (see Input).
  StepFrontEnd& ThenInput(std::function<bool(ui::Runtime&)> input) {
    return Then(Input(std::move(input)));
  }
  StepFrontEnd& ThenAnswer(int answer) {
    return ThenInput([answer](ui::Runtime& runtime) { return runtime.InputAnswer(answer); });
  }
  StepFrontEnd& ThenQuit(int exitCode = 0) { return Then(Quit(exitCode)); }

  bool WaitForInput(ui::Runtime& runtime) override {
    if (steps_.empty()) {
      ADD_FAILURE() << "the runtime waits for input after the last step";
      return false;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(runtime);
    return true;
  }

  void MessageBoxOpened(ui::Runtime& runtime, ui::Hwnd box) override {
    ui::WindowState state = runtime.Inspect(box);
    boxes_.push_back(Box{state.text, state.title, state.flags, state.owner, box});
  }

  const std::vector<Box>& boxes() const { return boxes_; }

 private:
  std::deque<Step> steps_;
  std::vector<Box> boxes_;
};

using Step = StepFrontEnd::Step;

}  // namespace test_support
