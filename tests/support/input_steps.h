#pragma once
// The steps of a StepFrontEnd that give input: each an input call that must be accepted, so that
// a refusal fails the test with the runtime's reason.

#include <string>
#include <utility>

#include "platform/ui/ui.h"
#include "tests/support/step_front_end.h"

namespace test_support {

inline Step Click(int id) {
  return Input([id](ui::Runtime& rt) { return rt.InputClick(id); });
}
inline Step Select(int id, int position) {
  return Input([id, position](ui::Runtime& rt) { return rt.InputSelect(id, position); });
}
inline Step Type(int id, std::u16string text) {
  return Input([id, text = std::move(text)](ui::Runtime& rt) { return rt.InputType(id, text); });
}
// +1 up, -1 down.
inline Step Spin(int id, int delta) {
  return Input([id, delta](ui::Runtime& rt) { return rt.InputSpin(id, delta); });
}
inline Step KeyDown(int code) {
  return Input([code](ui::Runtime& rt) { return rt.InputKeyDown(code); });
}
inline Step KeyUp(int code) {
  return Input([code](ui::Runtime& rt) { return rt.InputKeyUp(code); });
}
// A key pressed and released, as the front-ends deliver it.
inline Step Key(int code) {
  return [code](ui::Runtime& rt) {
    KeyDown(code)(rt);
    KeyUp(code)(rt);
  };
}
inline Step Tab(int page) {
  return Input([page](ui::Runtime& rt) { return rt.InputTab(page); });
}
// The sheet's OK; in a dialog the command IDOK.
inline Step Ok() {
  return Input([](ui::Runtime& rt) { return rt.InputOk(); });
}
// The sheet's close button; in a dialog the command IDCANCEL.
inline Step Close() {
  return Input([](ui::Runtime& rt) { return rt.InputClose(); });
}
// IDOK, IDYES or IDNO to the open message box.
inline Step Answer(int answer) {
  return Input([answer](ui::Runtime& rt) { return rt.InputAnswer(answer); });
}
inline Step AnswerOk() { return Answer(ui::IDOK); }

}  // namespace test_support
