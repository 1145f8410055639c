/*
 * Words the reasons for refused input. The functions named Refusal test a condition and return an
 * empty string when the input may go on, while the others only phrase a refusal the caller has
 * already established. Nothing here keeps state or looks at a window, so the caller passes in what
 * is to be judged.
 */
#include "platform/ui/input_rules.h"

#include "platform/ui/ui.h"

namespace ui::input_rules {
namespace {

std::string Control(int id) { return "control " + std::to_string(id); }

// Names the kind that was wanted, not the one found; Button reads "a check box or button" because
// ControlRefusal lets a check box stand in for a button.
std::string_view KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Check:
      return "a check box";
    case ControlKind::Button:
      return "a check box or button";
    case ControlKind::List:
      return "a list";
    case ControlKind::Edit:
      return "an edit field";
    case ControlKind::UpDown:
      return "an up-down control";
    case ControlKind::Static:
      return "a static text";
    case ControlKind::Icon:
      return "an icon";
  }
  return "?";
}

}  // namespace

std::string NoControl(int id) { return "no " + Control(id); }

std::string ControlRefusal(int id, ControlKind actual, bool visible, ControlKind wanted) {
  const bool fits =
      actual == wanted || (wanted == ControlKind::Button && actual == ControlKind::Check);
  if (!fits) {
    return Control(id) + " is not " + std::string(KindName(wanted));
  }
  if (!visible) {
    return Control(id) + " is hidden";
  }
  return {};
}

std::string NoPosition(int listId, int position) {
  return "list " + std::to_string(listId) + " has no position " + std::to_string(position);
}

std::string NoTab(int page) { return "no tab " + std::to_string(page); }

std::string KeyRefusal(int keyCode) {
  return keyCode >= 0 && keyCode <= 0xFFFF ? std::string() : "no key " + std::to_string(keyCode);
}

std::string TextRefusal(size_t units) {
  return units <= kEditTextLimit
             ? std::string()
             : "an edit field holds at most " + std::to_string(kEditTextLimit) + " characters";
}

std::string NoButton(int answer) {
  const std::string name = answer == IDOK    ? "ok"
                           : answer == IDYES ? "yes"
                           : answer == IDNO  ? "no"
                                             : std::to_string(answer);
  return "the message box has no \"" + name + "\" button";
}

}  // namespace ui::input_rules
