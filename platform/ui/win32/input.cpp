// Input as a person gives it, carried out on the real windows: a click on the button, a
// selection in the combo box with the notification it sends, text set in the edit field, a press
// on an arrow of the up-down control, a key to the active window, a tap on a tab, the sheet's OK
// and close buttons, a button of the open message box.
#include <string>

#include "platform/ui/input_rules.h"
#include "platform/ui/win32/runtime_impl.h"

namespace ui {

bool Runtime::Impl::Fail(std::string_view reason) {
  lastInputError = reason;
  return false;
}

Hwnd Runtime::Impl::InputWindow() {
  const Hwnd active = self.ActiveWindow();
  const Entry* entry = Find(active);
  if (entry == nullptr) {
    Fail(input_rules::kNoWindow);
    return kNoWindow;
  }
  if (entry->kind == WindowKind::MessageBox) {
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
  const Entry& entry = *Find(active);
  const Hwnd target =
      entry.kind == WindowKind::Sheet ? Ours(PropSheet_GetCurrentPageHwnd(entry.hwnd)) : active;
  if (!self.IsWindowEnabled(target)) {
    Fail(input_rules::kDisabled);
    return kNoWindow;
  }
  return target;
}

Hwnd Runtime::Impl::InputKeyTarget(int keyCode) {
  const Hwnd target = InputTarget();
  if (target == kNoWindow) {
    return kNoWindow;
  }
  if (const std::string refusal = input_rules::KeyRefusal(keyCode); !refusal.empty()) {
    Fail(refusal);
    return kNoWindow;
  }
  return target;
}

HWND Runtime::Impl::InputControl(int id, ControlKind kind, Hwnd* target) {
  *target = InputTarget();
  if (*target == kNoWindow) {
    return nullptr;
  }
  if (Find(*target)->kind == WindowKind::Plain) {
    Fail(input_rules::kNoDialogOrPage);
    return nullptr;
  }
  const ControlTemplate* item = TemplateItem(*target, id);
  HWND control = item == nullptr ? nullptr : GetDlgItem(Real(*target), id);
  if (control == nullptr) {
    Fail(input_rules::NoControl(id));
    return nullptr;
  }
  const bool visible = (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
  if (const std::string refusal = input_rules::ControlRefusal(id, item->kind, visible, kind);
      !refusal.empty()) {
    Fail(refusal);
    return nullptr;
  }
  return control;
}

bool Runtime::InputClick(int controlId) {
  Hwnd target = kNoWindow;
  HWND control = impl_->InputControl(controlId, ControlKind::Button, &target);
  if (control == nullptr) {
    return false;
  }
  // The button's own press and release: an automatic check box toggles, then BN_CLICKED.
  SendMessageW(control, BM_CLICK, 0, 0);
  return true;
}

bool Runtime::InputSelect(int controlId, int position) {
  Hwnd target = kNoWindow;
  HWND control = impl_->InputControl(controlId, ControlKind::List, &target);
  if (control == nullptr) {
    return false;
  }
  const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
  if (position < 0 || position >= count) {
    return impl_->Fail(input_rules::NoPosition(controlId, position));
  }
  // A choice in the open list: the selection, then the notification the combo box sends.
  SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  SendMessageW(impl_->Real(target), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(controlId), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(control));
  return true;
}

bool Runtime::InputType(int controlId, std::u16string_view text) {
  Hwnd target = kNoWindow;
  HWND control = impl_->InputControl(controlId, ControlKind::Edit, &target);
  if (control == nullptr) {
    return false;
  }
  if (const std::string refusal = input_rules::TextRefusal(text.size()); !refusal.empty()) {
    return impl_->Fail(refusal);
  }
  const std::u16string value(text);
  SetWindowTextW(control, reinterpret_cast<const wchar_t*>(value.c_str()));
  return true;
}

bool Runtime::InputSpin(int controlId, int delta) {
  Hwnd target = kNoWindow;
  HWND control = impl_->InputControl(controlId, ControlKind::UpDown, &target);
  if (control == nullptr) {
    return false;
  }
  if (delta == 0) {
    return impl_->Fail(input_rules::kNoDirection);
  }
  // A press and release of the mouse on the upper or lower arrow.
  RECT r;
  GetClientRect(control, &r);
  const LPARAM point = MAKELPARAM(r.right / 2, delta > 0 ? r.bottom / 4 : (r.bottom * 3) / 4);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(control, WM_LBUTTONUP, 0, point);
  return true;
}

bool Runtime::InputKeyDown(int keyCode) {
  const Hwnd target = impl_->InputKeyTarget(keyCode);
  if (target == kNoWindow) {
    return false;
  }
  SendMessageW(impl_->Real(target), WM_KEYDOWN, static_cast<WPARAM>(keyCode), 1);
  return true;
}

bool Runtime::InputKeyUp(int keyCode) {
  const Hwnd target = impl_->InputKeyTarget(keyCode);
  if (target == kNoWindow) {
    return false;
  }
  SendMessageW(impl_->Real(target), WM_KEYUP, static_cast<WPARAM>(keyCode),
               static_cast<LPARAM>(0xC0000001u));
  return true;
}

bool Runtime::InputTab(int page) {
  const Hwnd active = impl_->InputWindow();
  if (active == kNoWindow) {
    return false;
  }
  SheetRecord* sheet = impl_->FindSheet(active);
  if (sheet == nullptr) {
    return impl_->Fail(input_rules::kNoSheet);
  }
  if (page < 0 || static_cast<size_t>(page) >= sheet->pages.size()) {
    return impl_->Fail(input_rules::NoTab(page));
  }
  HWND real = impl_->Real(sheet->hwnd);
  PropSheet_SetCurSel(real, nullptr, page);
  if (PropSheet_GetCurrentPageHwnd(real) == nullptr) {
    std::fprintf(stderr, "sheet: page %d (template %d) was not created\n", page,
                 sheet->pages[static_cast<size_t>(page)].dialogTemplate->id);
  }
  return true;
}

// The sheet's OK (IDOK) or its caption's close button (IDCANCEL); in a dialog that command.
bool Runtime::Impl::InputEnd(int button) {
  const Hwnd active = InputWindow();
  if (active == kNoWindow) {
    return false;
  }
  const Entry& entry = *Find(active);
  switch (entry.kind) {
    case WindowKind::Sheet:
      if (button == IDCANCEL) {
        SendMessageW(entry.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      }
      // The button's command itself: the sheet's own press of its button is only posted.
      [[fallthrough]];
    case WindowKind::Dialog:
      SendMessageW(entry.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      return true;
    default:
      return Fail(input_rules::kNoSheetOrDialog);
  }
}

bool Runtime::InputOk() { return impl_->InputEnd(IDOK); }

bool Runtime::InputClose() { return impl_->InputEnd(IDCANCEL); }

bool Runtime::InputAnswer(int answer) {
  const Hwnd active = ActiveWindow();
  Entry* entry = impl_->Find(active);
  if (entry == nullptr || entry->kind != WindowKind::MessageBox) {
    return impl_->Fail(input_rules::kNoMessageBox);
  }
  if (entry->answered) {
    return impl_->Fail(input_rules::kAnswered);
  }
  HWND button = GetDlgItem(entry->hwnd, answer);
  if (button == nullptr) {
    return impl_->Fail(input_rules::NoButton(answer));
  }
  entry->answered = true;
  SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

const std::string& Runtime::LastInputError() const { return impl_->lastInputError; }

}  // namespace ui
