// Input as a person gives it, carried out on the real windows: a click on the button, a
// selection in the combo box with the notification it sends, text set in the edit field, a press
// on an arrow of the up-down control, a key to the active window, a tap on a tab, the sheet's OK
// and close buttons, a button of the open message box.
#include <string>

#include "platform/ui/win32/runtime_impl.h"

namespace ui {

bool Runtime::Impl::Fail(std::string reason) {
  lastInputError = std::move(reason);
  return false;
}

Hwnd Runtime::Impl::InputTarget(const char* what) {
  const Hwnd active = self.ActiveWindow();
  const Entry* entry = Find(active);
  if (entry == nullptr) {
    Fail(std::string(what) + ": no window is open");
    return kNoWindow;
  }
  Hwnd target = active;
  switch (entry->kind) {
    case WindowKind::MessageBox:
      Fail(std::string(what) + ": a message box is open");
      return kNoWindow;
    case WindowKind::Sheet:
      target = Ours(PropSheet_GetCurrentPageHwnd(entry->hwnd));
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

HWND Runtime::Impl::InputControl(int id, ControlKind kind, Hwnd* target) {
  *target = InputTarget("control input");
  if (*target == kNoWindow) {
    return nullptr;
  }
  const ControlTemplate* item = TemplateItem(*target, id);
  HWND control = item == nullptr ? nullptr : GetDlgItem(Real(*target), id);
  if (control == nullptr) {
    Fail("no control " + std::to_string(id));
    return nullptr;
  }
  if ((GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) == 0) {
    Fail("control " + std::to_string(id) + " is hidden");
    return nullptr;
  }
  // A check box is a button too.
  const bool fits =
      item->kind == kind || (kind == ControlKind::Button && item->kind == ControlKind::Check);
  if (!fits) {
    static constexpr const char* kKindNames[] = {
        "a check box",        "a button",      "a list", "an edit field",
        "an up-down control", "a static text", "an icon"};
    Fail("control " + std::to_string(id) + " is not " + kKindNames[static_cast<int>(kind)]);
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
    return impl_->Fail("list " + std::to_string(controlId) + " has no position " +
                       std::to_string(position));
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
    return impl_->Fail("a spin needs a direction");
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
  const Hwnd target = impl_->InputTarget("key");
  if (target == kNoWindow) {
    return false;
  }
  SendMessageW(impl_->Real(target), WM_KEYDOWN, static_cast<WPARAM>(keyCode), 1);
  return true;
}

bool Runtime::InputKeyUp(int keyCode) {
  const Hwnd target = impl_->InputTarget("key");
  if (target == kNoWindow) {
    return false;
  }
  SendMessageW(impl_->Real(target), WM_KEYUP, static_cast<WPARAM>(keyCode),
               static_cast<LPARAM>(0xC0000001u));
  return true;
}

bool Runtime::InputTab(int page) {
  SheetRecord* sheet = impl_->FindSheet(ActiveWindow());
  if (sheet == nullptr) {
    return impl_->Fail("tab: no property sheet is active");
  }
  if (page < 0 || static_cast<size_t>(page) >= sheet->pages.size()) {
    return impl_->Fail("tab: the sheet has no page " + std::to_string(page));
  }
  if (!IsWindowEnabled(sheet->hwnd)) {
    return impl_->Fail("tab: the sheet is disabled");
  }
  HWND real = impl_->Real(sheet->hwnd);
  PropSheet_SetCurSel(real, nullptr, page);
  if (PropSheet_GetCurrentPageHwnd(real) == nullptr) {
    std::fprintf(stderr, "sheet: page %d (template %d) was not created\n", page,
                 sheet->pages[static_cast<size_t>(page)].dialogTemplate->id);
  }
  return true;
}

bool Runtime::InputOk() {
  const Hwnd active = ActiveWindow();
  const Entry* entry = impl_->Find(active);
  if (entry == nullptr) {
    return impl_->Fail("ok: no window is open");
  }
  if (!IsWindowEnabled(active)) {
    return impl_->Fail("ok: the window is disabled");
  }
  if (entry->kind == WindowKind::Sheet) {
    PropSheet_PressButton(entry->hwnd, PSBTN_OK);
    return true;
  }
  if (entry->kind == WindowKind::Dialog) {
    SendMessageW(entry->hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  }
  return impl_->Fail(entry->kind == WindowKind::MessageBox ? "ok: a message box is open"
                                                           : "ok: no sheet or dialog is open");
}

bool Runtime::InputClose() {
  const Hwnd active = ActiveWindow();
  const Entry* entry = impl_->Find(active);
  if (entry == nullptr) {
    return impl_->Fail("close: no window is open");
  }
  if (!IsWindowEnabled(active)) {
    return impl_->Fail("close: the window is disabled");
  }
  if (entry->kind == WindowKind::Sheet) {
    // The caption's close button.
    SendMessageW(entry->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  if (entry->kind == WindowKind::Dialog) {
    SendMessageW(entry->hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  }
  return impl_->Fail(entry->kind == WindowKind::MessageBox ? "close: a message box is open"
                                                           : "close: no sheet or dialog is open");
}

bool Runtime::InputAnswer(int answer) {
  const Hwnd active = ActiveWindow();
  Entry* entry = impl_->Find(active);
  if (entry == nullptr || entry->kind != WindowKind::MessageBox) {
    return impl_->Fail("answer: no message box is open");
  }
  if (entry->answered) {
    return impl_->Fail("answer: the message box has been answered");
  }
  HWND button = GetDlgItem(entry->hwnd, answer);
  if (button == nullptr) {
    return impl_->Fail("answer: the message box has no button " + std::to_string(answer));
  }
  entry->answered = true;
  SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

const std::string& Runtime::LastInputError() const { return impl_->lastInputError; }

}  // namespace ui
