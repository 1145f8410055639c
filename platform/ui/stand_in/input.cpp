#include <string>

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

bool Runtime::Impl::Fail(std::string reason) {
  lastInputError = std::move(reason);
  return false;
}

Hwnd Runtime::Impl::InputTarget(const char* what) {
  Hwnd active = self.ActiveWindow();
  Window* window = Find(active);
  if (window == nullptr) {
    Fail(std::string(what) + ": no window is open");
    return kNoWindow;
  }
  Hwnd target = active;
  switch (window->kind) {
    case WindowKind::MessageBox:
      Fail(std::string(what) + ": a message box is open");
      return kNoWindow;
    case WindowKind::Sheet:
      target = window->sheet->pages[static_cast<size_t>(window->sheet->current)];
      break;
    case WindowKind::Plain:
    case WindowKind::Dialog:
    case WindowKind::Page:
      break;
  }
  if (!self.IsWindowEnabled(target)) {
    Fail(std::string(what) + ": the window is disabled");
    return kNoWindow;
  }
  return target;
}

Control* Runtime::Impl::InputControl(int id, Hwnd* target) {
  *target = InputTarget("control input");
  if (*target == kNoWindow) {
    return nullptr;
  }
  Control* control = FindControl(*target, id);
  if (control == nullptr) {
    Fail("no control " + std::to_string(id));
    return nullptr;
  }
  if (!control->state.visible) {
    Fail("control " + std::to_string(id) + " is hidden");
    return nullptr;
  }
  return control;
}

bool Runtime::InputClick(int controlId) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, &target);
  if (control == nullptr) {
    return false;
  }
  if (control->state.kind == ControlKind::Check) {
    control->state.checked = !control->state.checked;
  } else if (control->state.kind != ControlKind::Button) {
    return impl_->Fail("control " + std::to_string(controlId) + " is not a button");
  }
  Send(target, WM_COMMAND, MakeWParam(static_cast<uint16_t>(controlId), BN_CLICKED), 0);
  return true;
}

bool Runtime::InputSelect(int controlId, int position) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, &target);
  if (control == nullptr) {
    return false;
  }
  if (control->state.kind != ControlKind::List) {
    return impl_->Fail("control " + std::to_string(controlId) + " is not a list");
  }
  if (position < 0 || static_cast<size_t>(position) >= control->state.items.size()) {
    return impl_->Fail("list " + std::to_string(controlId) + " has no position " +
                       std::to_string(position));
  }
  control->state.selection = position;
  Send(target, WM_COMMAND, MakeWParam(static_cast<uint16_t>(controlId), CBN_SELCHANGE), 0);
  return true;
}

bool Runtime::InputType(int controlId, std::u16string_view text) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, &target);
  if (control == nullptr) {
    return false;
  }
  if (control->state.kind != ControlKind::Edit) {
    return impl_->Fail("control " + std::to_string(controlId) + " is not an edit field");
  }
  control->state.text = text;
  return true;
}

bool Runtime::InputSpin(int controlId, int delta) {
  Hwnd target = kNoWindow;
  Control* control = impl_->InputControl(controlId, &target);
  if (control == nullptr) {
    return false;
  }
  if (control->state.kind != ControlKind::UpDown) {
    return impl_->Fail("control " + std::to_string(controlId) + " is not an up-down control");
  }
  if (delta == 0) {
    return impl_->Fail("a spin needs a direction");
  }
  Window& window = *impl_->Find(target);
  int buddyIndex = control->state.buddyIndex;
  Control* buddy = buddyIndex >= 0 ? &window.controls[static_cast<size_t>(buddyIndex)] : nullptr;
  int position = control->upDown.Step(delta, buddy != nullptr ? buddy->state.text : u"");
  if (buddy != nullptr) {
    buddy->state.text = UpDown::FormatPosition(position);
  }
  uint16_t high = static_cast<uint16_t>(position);
  Send(target, WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, high), controlId);
  Send(target, WM_VSCROLL, MakeWParam(SB_ENDSCROLL, high), controlId);
  return true;
}

bool Runtime::InputKeyDown(int keyCode) {
  Hwnd target = impl_->InputTarget("key");
  if (target == kNoWindow) {
    return false;
  }
  Send(target, WM_KEYDOWN, static_cast<uintptr_t>(keyCode), 0);
  return true;
}

bool Runtime::InputKeyUp(int keyCode) {
  Hwnd target = impl_->InputTarget("key");
  if (target == kNoWindow) {
    return false;
  }
  Send(target, WM_KEYUP, static_cast<uintptr_t>(keyCode), 0);
  return true;
}

bool Runtime::InputTab(int page) {
  Hwnd active = ActiveWindow();
  Window* window = impl_->Find(active);
  if (window == nullptr || window->kind != WindowKind::Sheet) {
    return impl_->Fail("tab: no property sheet is active");
  }
  if (page < 0 || static_cast<size_t>(page) >= window->sheet->pages.size()) {
    return impl_->Fail("tab: the sheet has no page " + std::to_string(page));
  }
  if (!IsWindowEnabled(active)) {
    return impl_->Fail("tab: the sheet is disabled");
  }
  impl_->ChangePage(active, page);
  return true;
}

bool Runtime::InputOk() {
  Hwnd active = ActiveWindow();
  Window* window = impl_->Find(active);
  if (window == nullptr) {
    return impl_->Fail("ok: no window is open");
  }
  if (!IsWindowEnabled(active)) {
    return impl_->Fail("ok: the window is disabled");
  }
  if (window->kind == WindowKind::Sheet) {
    impl_->ApplyAll(active);
    return true;
  }
  if (window->kind == WindowKind::Dialog) {
    Send(active, WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    return true;
  }
  return impl_->Fail(window->kind == WindowKind::MessageBox ? "ok: a message box is open"
                                                            : "ok: no sheet or dialog is open");
}

bool Runtime::InputClose() {
  Hwnd active = ActiveWindow();
  Window* window = impl_->Find(active);
  if (window == nullptr) {
    return impl_->Fail("close: no window is open");
  }
  if (!IsWindowEnabled(active)) {
    return impl_->Fail("close: the window is disabled");
  }
  if (window->kind == WindowKind::Sheet) {
    impl_->QueryCancel(active);
    return true;
  }
  if (window->kind == WindowKind::Dialog) {
    Send(active, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
    return true;
  }
  return impl_->Fail(window->kind == WindowKind::MessageBox ? "close: a message box is open"
                                                            : "close: no sheet or dialog is open");
}

bool Runtime::InputAnswer(int answer) {
  Hwnd active = ActiveWindow();
  Window* window = impl_->Find(active);
  if (window == nullptr || window->kind != WindowKind::MessageBox) {
    return impl_->Fail("answer: no message box is open");
  }
  if (window->ended) {
    return impl_->Fail("answer: the message box has been answered");
  }
  if (!BoxAccepts(window->flags, answer)) {
    return impl_->Fail("answer: the message box has no button " + std::to_string(answer));
  }
  impl_->EndModal(active, answer);
  return true;
}

const std::string& Runtime::LastInputError() const { return impl_->lastInputError; }

}  // namespace ui
