#include <string>

#include "platform/ui/input_rules.h"
#include "platform/ui/stand_in/runtime_impl.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

constexpr uint32_t kButtonTypeMask = 0x0F;

// A box takes only the answers its buttons give.
bool BoxAccepts(uint32_t flags, int answer) {
  if ((flags & kButtonTypeMask) == MB_YESNO) {
    return answer == IDYES || answer == IDNO;
  }
  return answer == IDOK;
}

}  // namespace

bool Runtime::Impl::Fail(std::string_view reason) {
  lastInputError = reason;
  return false;
}

Hwnd Runtime::Impl::InputWindow() {
  const Hwnd active = self.ActiveWindow();
  const Window* window = Find(active);
  if (window == nullptr) {
    Fail(input_rules::kNoWindow);
    return kNoWindow;
  }
  if (window->kind == WindowKind::MessageBox) {
    Fail(input_rules::kMessageBoxOpen);
    return kNoWindow;
  }
  if (!self.IsWindowEnabled(active)) {
    Fail(input_rules::kDisabled);
    return kNoWindow;
  }
  return active;
}

Hwnd Runtime::Impl::InputTarget() {
  const Hwnd active = InputWindow();
  if (active == kNoWindow) {
    return kNoWindow;
  }
  const Window& window = *Find(active);
  const Hwnd target = window.kind == WindowKind::Sheet
                          ? window.sheet->pages[static_cast<size_t>(window.sheet->current)]
                          : active;
  if (!self.IsWindowEnabled(target)) {
    Fail(input_rules::kDisabled);
    return kNoWindow;
  }
  return target;
}

Control* Runtime::Impl::InputControl(int id, ControlKind kind, Hwnd* target) {
  *target = InputTarget();
  if (*target == kNoWindow) {
    return nullptr;
  }
  if (Find(*target)->kind == WindowKind::Plain) {
    Fail(input_rules::kNoDialogOrPage);
    return nullptr;
  }
  Control* control = FindControl(*target, id);
  if (control == nullptr) {
    Fail(input_rules::NoControl(id));
    return nullptr;
  }
  const std::string refusal =
      input_rules::ControlRefusal(id, control->state.kind, control->state.visible, kind);
  if (!refusal.empty()) {
    Fail(refusal);
    return nullptr;
  }
  return control;
}

bool Runtime::Impl::InputKey(uint32_t message, int keyCode) {
  const Hwnd target = InputTarget();
  if (target == kNoWindow) {
    return false;
  }
  if (const std::string refusal = input_rules::KeyRefusal(keyCode); !refusal.empty()) {
    return Fail(refusal);
  }
  self.Send(target, message, static_cast<uintptr_t>(keyCode), 0);
  return true;
}

bool Runtime::Impl::InputEnd(int button) {
  const Hwnd active = InputWindow();
  if (active == kNoWindow) {
    return false;
  }
  switch (Find(active)->kind) {
    case WindowKind::Sheet:
      if (button == IDOK) {
        ApplyAll(active);
      } else {
        QueryCancel(active);
      }
      return true;
    case WindowKind::Dialog:
      self.Send(active, WM_COMMAND, MakeWParam(static_cast<uint16_t>(button), BN_CLICKED), 0);
      return true;
    default:
      return Fail(input_rules::kNoSheetOrDialog);
  }
}

bool Runtime::InputClick(int controlId) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, ControlKind::Button, &target);
  if (control == nullptr) {
    return false;
  }
  if (control->state.kind == ControlKind::Check) {
    control->state.checked = !control->state.checked;
    impl_->Touch(*control);
  }
  Send(target, WM_COMMAND, MakeWParam(static_cast<uint16_t>(controlId), BN_CLICKED), 0);
  return true;
}

bool Runtime::InputSelect(int controlId, int position) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, ControlKind::List, &target);
  if (control == nullptr) {
    return false;
  }
  if (position < 0 || static_cast<size_t>(position) >= control->state.items.size()) {
    return impl_->Fail(input_rules::NoPosition(controlId, position));
  }
  control->state.selection = position;
  impl_->Touch(*control);
  Send(target, WM_COMMAND, MakeWParam(static_cast<uint16_t>(controlId), CBN_SELCHANGE), 0);
  return true;
}

bool Runtime::InputType(int controlId, std::u16string_view text) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, ControlKind::Edit, &target);
  if (control == nullptr) {
    return false;
  }
  if (const std::string refusal = input_rules::TextRefusal(text.size()); !refusal.empty()) {
    return impl_->Fail(refusal);
  }
  control->state.text = text;
  impl_->Touch(*control);
  return true;
}

bool Runtime::InputSpin(int controlId, int delta) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, ControlKind::UpDown, &target);
  if (control == nullptr) {
    return false;
  }
  if (delta == 0) {
    return impl_->Fail(input_rules::kNoDirection);
  }
  Window& window = *impl_->Find(target);
  int buddyIndex = control->state.buddyIndex;
  Control* buddy = buddyIndex >= 0 ? &window.controls[static_cast<size_t>(buddyIndex)] : nullptr;
  int position = control->upDown.Step(delta, buddy != nullptr ? buddy->state.text : u"");
  impl_->Touch(*control);
  if (buddy != nullptr) {
    buddy->state.text = UpDown::FormatPosition(position);
    impl_->Touch(*buddy);
  }
  uint16_t high = static_cast<uint16_t>(position);
  Send(target, WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, high), controlId);
  Send(target, WM_VSCROLL, MakeWParam(SB_ENDSCROLL, high), controlId);
  return true;
}

bool Runtime::InputKeyDown(int keyCode) { return impl_->InputKey(WM_KEYDOWN, keyCode); }

bool Runtime::InputKeyUp(int keyCode) { return impl_->InputKey(WM_KEYUP, keyCode); }

bool Runtime::InputTab(int page) {
  const Hwnd active = impl_->InputWindow();
  if (active == kNoWindow) {
    return false;
  }
  const Window& window = *impl_->Find(active);
  if (window.kind != WindowKind::Sheet) {
    return impl_->Fail(input_rules::kNoSheet);
  }
  if (page < 0 || static_cast<size_t>(page) >= window.sheet->pages.size()) {
    return impl_->Fail(input_rules::NoTab(page));
  }
  impl_->ChangePage(active, page);
  return true;
}

bool Runtime::InputOk() { return impl_->InputEnd(IDOK); }

bool Runtime::InputClose() { return impl_->InputEnd(IDCANCEL); }

bool Runtime::InputAnswer(int answer) {
  Hwnd active = ActiveWindow();
  Window* window = impl_->Find(active);
  if (window == nullptr || window->kind != WindowKind::MessageBox) {
    return impl_->Fail(input_rules::kNoMessageBox);
  }
  if (window->ended) {
    return impl_->Fail(input_rules::kAnswered);
  }
  if (!BoxAccepts(window->flags, answer)) {
    return impl_->Fail(input_rules::NoButton(answer));
  }
  impl_->EndModal(active, answer);
  return true;
}

const std::string& Runtime::LastInputError() const { return impl_->lastInputError; }

}  // namespace ui
