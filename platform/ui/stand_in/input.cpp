// Input carried out on the stand-in's own windows, once the gate has found where it goes.
#include <optional>
#include <string>

#include "platform/ui/stand_in/runtime_impl.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

constexpr uint32_t kButtonTypeMask = 0x0F;

}  // namespace

std::optional<WindowKind> Runtime::Impl::KindOf(Hwnd window) const {
  const Window* found = Find(window);
  return found == nullptr ? std::nullopt : std::optional(found->kind);
}

// Neither the handle nor data.current is checked, so the caller must pass a live sheet that has a
// page showing.
Hwnd Runtime::Impl::CurrentPage(Hwnd sheet) const {
  const SheetData& data = *Find(sheet)->sheet;
  return data.pages[static_cast<size_t>(data.current)];
}

size_t Runtime::Impl::PageCount(Hwnd sheet) const { return Find(sheet)->sheet->pages.size(); }

std::optional<InputWindows::ControlFacts> Runtime::Impl::FactsOf(Hwnd dialog, int id) const {
  const Control* control = FindControl(dialog, id);
  if (control == nullptr) {
    return std::nullopt;
  }
  return ControlFacts{control->state.kind, control->state.visible};
}

bool Runtime::Impl::Answered(Hwnd box) const { return Find(box)->ended; }

// A box takes only the answers its buttons give.
bool Runtime::Impl::HasButton(Hwnd box, int answer) const {
  // Flag bits above the mask do not matter here. Apart from a Yes/No box, the one answer taken is
  // IDOK, whatever button type the flags give.
  if ((Find(box)->flags & kButtonTypeMask) == MB_YESNO) {
    return answer == IDYES || answer == IDNO;
  }
  return answer == IDOK;
}

bool Runtime::Impl::InputKey(uint32_t message, int keyCode) {
  const Hwnd target = gate.Key(keyCode);
  if (target == kNoWindow) {
    return false;
  }
  self.Send(target, message, static_cast<uintptr_t>(keyCode), 0);
  return true;
}

// A dialog gets this as a click on the given button; a sheet is sent no command, so OK applies its
// pages and anything else asks to cancel. True means the input was delivered: a page may still
// refuse and keep the sheet open.
bool Runtime::Impl::InputEnd(int button) {
  const Hwnd active = gate.End();
  if (active == kNoWindow) {
    return false;
  }
  if (Find(active)->kind == WindowKind::Dialog) {
    self.Send(active, WM_COMMAND, MakeWParam(static_cast<uint16_t>(button), BN_CLICKED), 0);
  } else if (button == IDOK) {
    ApplyAll(active);
  } else {
    QueryCancel(active);
  }
  return true;
}

bool Runtime::InputClick(int controlId) {
  const Hwnd target = impl_->gate.Click(controlId);
  if (target == kNoWindow) {
    return false;
  }
  Control& control = *impl_->FindControl(target, controlId);
  if (control.state.kind == ControlKind::Check) {
    // Flipped before the message goes out, so that a handler calling IsButtonChecked sees the new
    // state.
    control.state.checked = !control.state.checked;
    impl_->Touch(control);
  }
  Send(target, WM_COMMAND, MakeWParam(static_cast<uint16_t>(controlId), BN_CLICKED), 0);
  return true;
}

bool Runtime::InputSelect(int controlId, int position) {
  const Hwnd target = impl_->gate.Select(controlId, position);
  if (target == kNoWindow) {
    return false;
  }
  Control& control = *impl_->FindControl(target, controlId);
  // Stored without a range check here, as the gate has accepted the position; GetText later
  // indexes the items with it.
  control.state.selection = position;
  impl_->Touch(control);
  Send(target, WM_COMMAND, MakeWParam(static_cast<uint16_t>(controlId), CBN_SELCHANGE), 0);
  return true;
}

// Replaces the whole text and sends no message. An up-down attached to this control learns of it
// when GetUpDownPos or InputSpin next reads the text.
bool Runtime::InputType(int controlId, std::u16string_view text) {
  const Hwnd target = impl_->gate.Type(controlId, text.size());
  if (target == kNoWindow) {
    return false;
  }
  Control& control = *impl_->FindControl(target, controlId);
  control.state.text = text;
  impl_->Touch(control);
  return true;
}

bool Runtime::InputSpin(int controlId, int delta) {
  const Hwnd target = impl_->gate.Spin(controlId, delta);
  if (target == kNoWindow) {
    return false;
  }
  Control* control = impl_->FindControl(target, controlId);
  Window& window = *impl_->Find(target);
  int buddyIndex = control->state.buddyIndex;
  // No upper bound is needed: BuildControls gives an up-down the index of the control before it.
  Control* buddy = buddyIndex >= 0 ? &window.controls[static_cast<size_t>(buddyIndex)] : nullptr;
  int position = control->upDown.Step(delta, buddy != nullptr ? buddy->state.text : u"");
  impl_->Touch(*control);
  if (buddy != nullptr) {
    buddy->state.text = UpDown::FormatPosition(position);
    impl_->Touch(*buddy);
  }
  // The position travels in the upper 16 bits of wParam, so -1 arrives as 0xFFFF and a handler has
  // to read it as signed.
  uint16_t high = static_cast<uint16_t>(position);
  Send(target, WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, high), controlId);
  Send(target, WM_VSCROLL, MakeWParam(SB_ENDSCROLL, high), controlId);
  return true;
}

bool Runtime::InputKeyDown(int keyCode) { return impl_->InputKey(WM_KEYDOWN, keyCode); }

bool Runtime::InputKeyUp(int keyCode) { return impl_->InputKey(WM_KEYUP, keyCode); }

bool Runtime::InputTab(int page) {
  const Hwnd sheet = impl_->gate.Tab(page);
  if (sheet == kNoWindow) {
    return false;
  }
  // The result is dropped: true is returned even when the page being left refuses to go.
  impl_->ChangePage(sheet, page);
  return true;
}

bool Runtime::InputOk() { return impl_->InputEnd(IDOK); }

bool Runtime::InputClose() { return impl_->InputEnd(IDCANCEL); }

bool Runtime::InputAnswer(int answer) {
  const Hwnd box = impl_->gate.Answer(answer);
  if (box == kNoWindow) {
    return false;
  }
  // This only marks the box; MessageBox returns once its RunModal loop sees the mark.
  impl_->EndModal(box, answer);
  return true;
}

const std::string& Runtime::LastInputError() const { return impl_->gate.LastError(); }

}  // namespace ui
