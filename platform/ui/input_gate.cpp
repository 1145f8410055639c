#include "platform/ui/input_gate.h"

namespace ui {
namespace {

std::string Control(int id) { return "control " + std::to_string(id); }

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

// Why control `id`, of kind `actual` and shown or not, cannot take input meant for a control of
// kind `wanted` (a check box takes a button's click); empty when it can.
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

std::string NoButton(int answer) {
  const std::string name = answer == IDOK    ? "ok"
                           : answer == IDYES ? "yes"
                           : answer == IDNO  ? "no"
                                             : std::to_string(answer);
  return "the message box has no \"" + name + "\" button";
}

}  // namespace

Hwnd InputGate::Refuse(std::string_view reason) {
  lastError_ = reason;
  return kNoWindow;
}

Hwnd InputGate::Active() {
  const Hwnd active = runtime_.ActiveWindow();
  const std::optional<WindowKind> kind = windows_.KindOf(active);
  if (!kind) {
    return Refuse(input_rules::kNoWindow);
  }
  if (*kind == WindowKind::MessageBox) {
    return Refuse(input_rules::kMessageBoxOpen);
  }
  if (!runtime_.IsWindowEnabled(active)) {
    return Refuse(input_rules::kDisabled);
  }
  return active;
}

Hwnd InputGate::Target() {
  const Hwnd active = Active();
  if (active == kNoWindow) {
    return kNoWindow;
  }
  const Hwnd target =
      windows_.KindOf(active) == WindowKind::Sheet ? windows_.CurrentPage(active) : active;
  if (!runtime_.IsWindowEnabled(target)) {
    return Refuse(input_rules::kDisabled);
  }
  return target;
}

Hwnd InputGate::ControlTarget(int id, ControlKind kind) {
  const Hwnd target = Target();
  if (target == kNoWindow) {
    return kNoWindow;
  }
  if (windows_.KindOf(target) == WindowKind::Plain) {
    return Refuse(input_rules::kNoDialogOrPage);
  }
  const std::optional<InputWindows::ControlFacts> control = windows_.FactsOf(target, id);
  if (!control) {
    return Refuse("no " + Control(id));
  }
  if (const std::string refusal = ControlRefusal(id, control->kind, control->visible, kind);
      !refusal.empty()) {
    return Refuse(refusal);
  }
  return target;
}

Hwnd InputGate::Click(int id) { return ControlTarget(id, ControlKind::Button); }

Hwnd InputGate::Select(int id, int position) {
  const Hwnd target = ControlTarget(id, ControlKind::List);
  if (target != kNoWindow && (position < 0 || position >= runtime_.ListCount(target, id))) {
    return Refuse("list " + std::to_string(id) + " has no position " + std::to_string(position));
  }
  return target;
}

Hwnd InputGate::Type(int id, size_t units) {
  const Hwnd target = ControlTarget(id, ControlKind::Edit);
  if (target != kNoWindow && units > kEditTextLimit) {
    return Refuse("an edit field holds at most " + std::to_string(kEditTextLimit) + " characters");
  }
  return target;
}

Hwnd InputGate::Spin(int id, int delta) {
  const Hwnd target = ControlTarget(id, ControlKind::UpDown);
  if (target != kNoWindow && delta == 0) {
    return Refuse(input_rules::kNoDirection);
  }
  return target;
}

// The key codes the runtime delivers: 0 to 0xFFFF.
Hwnd InputGate::Key(int keyCode) {
  const Hwnd target = Target();
  if (target != kNoWindow && (keyCode < 0 || keyCode > 0xFFFF)) {
    return Refuse("no key " + std::to_string(keyCode));
  }
  return target;
}

Hwnd InputGate::Tab(int page) {
  const Hwnd active = Active();
  if (active == kNoWindow) {
    return kNoWindow;
  }
  if (windows_.KindOf(active) != WindowKind::Sheet) {
    return Refuse(input_rules::kNoSheet);
  }
  if (page < 0 || static_cast<size_t>(page) >= windows_.PageCount(active)) {
    return Refuse("no tab " + std::to_string(page));
  }
  return active;
}

Hwnd InputGate::End() {
  const Hwnd active = Active();
  if (active == kNoWindow) {
    return kNoWindow;
  }
  const std::optional<WindowKind> kind = windows_.KindOf(active);
  if (kind != WindowKind::Sheet && kind != WindowKind::Dialog) {
    return Refuse(input_rules::kNoSheetOrDialog);
  }
  return active;
}

Hwnd InputGate::Answer(int answer) {
  const Hwnd active = runtime_.ActiveWindow();
  if (windows_.KindOf(active) != WindowKind::MessageBox) {
    return Refuse(input_rules::kNoMessageBox);
  }
  if (windows_.Answered(active)) {
    return Refuse(input_rules::kAnswered);
  }
  if (!windows_.HasButton(active, answer)) {
    return Refuse(NoButton(answer));
  }
  return active;
}

}  // namespace ui
