// Input as a person gives it, carried out on the real windows: a click on the button, a
// selection in the combo box with the notification it sends, text set in the edit field, a press
// on an arrow of the up-down control, a key to the active window, a tap on a tab, the sheet's OK
// and close buttons, a button of the open message box; where each goes the gate has found.
#include <optional>
#include <string>

#include "platform/ui/win32/runtime_impl.h"

namespace ui {

std::optional<WindowKind> Runtime::Impl::KindOf(Hwnd window) const {
  const Entry* entry = Find(window);
  return entry == nullptr ? std::nullopt : std::optional(entry->kind);
}

Hwnd Runtime::Impl::CurrentPage(Hwnd sheet) const {
  return Ours(PropSheet_GetCurrentPageHwnd(Real(sheet)));
}

size_t Runtime::Impl::PageCount(Hwnd sheet) const { return FindSheet(sheet)->pages.size(); }

std::optional<InputWindows::ControlFacts> Runtime::Impl::FactsOf(Hwnd dialog, int id) const {
  const ControlTemplate* item = TemplateItem(dialog, id);
  HWND control = item == nullptr ? nullptr : GetDlgItem(Real(dialog), id);
  if (control == nullptr) {
    return std::nullopt;
  }
  return ControlFacts{item->kind, (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0};
}

bool Runtime::Impl::Answered(Hwnd box) const { return Find(box)->answered; }

bool Runtime::Impl::HasButton(Hwnd box, int answer) const {
  return GetDlgItem(Real(box), answer) != nullptr;
}

HWND Runtime::Impl::InputControl(Hwnd target, int id) const { return GetDlgItem(Real(target), id); }

bool Runtime::InputClick(int controlId) {
  const Hwnd target = impl_->gate.Click(controlId);
  if (target == kNoWindow) {
    return false;
  }
  HWND control = impl_->InputControl(target, controlId);
  // The button's own press and release: an automatic check box toggles, then BN_CLICKED.
  SendMessageW(control, BM_CLICK, 0, 0);
  return true;
}

bool Runtime::InputSelect(int controlId, int position) {
  const Hwnd target = impl_->gate.Select(controlId, position);
  if (target == kNoWindow) {
    return false;
  }
  HWND control = impl_->InputControl(target, controlId);
  // A choice in the open list: the selection, then the notification the combo box sends.
  SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  SendMessageW(impl_->Real(target), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(controlId), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(control));
  return true;
}

bool Runtime::InputType(int controlId, std::u16string_view text) {
  const Hwnd target = impl_->gate.Type(controlId, text.size());
  if (target == kNoWindow) {
    return false;
  }
  HWND control = impl_->InputControl(target, controlId);
  const std::u16string value(text);
  SetWindowTextW(control, reinterpret_cast<const wchar_t*>(value.c_str()));
  return true;
}

bool Runtime::InputSpin(int controlId, int delta) {
  const Hwnd target = impl_->gate.Spin(controlId, delta);
  if (target == kNoWindow) {
    return false;
  }
  HWND control = impl_->InputControl(target, controlId);
  // A press and release of the mouse on the upper or lower arrow.
  RECT r;
  GetClientRect(control, &r);
  const LPARAM point = MAKELPARAM(r.right / 2, delta > 0 ? r.bottom / 4 : (r.bottom * 3) / 4);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(control, WM_LBUTTONUP, 0, point);
  return true;
}

bool Runtime::InputKeyDown(int keyCode) {
  const Hwnd target = impl_->gate.Key(keyCode);
  if (target == kNoWindow) {
    return false;
  }
  SendMessageW(impl_->Real(target), WM_KEYDOWN, static_cast<WPARAM>(keyCode), 1);
  return true;
}

bool Runtime::InputKeyUp(int keyCode) {
  const Hwnd target = impl_->gate.Key(keyCode);
  if (target == kNoWindow) {
    return false;
  }
  SendMessageW(impl_->Real(target), WM_KEYUP, static_cast<WPARAM>(keyCode),
               static_cast<LPARAM>(0xC0000001u));
  return true;
}

bool Runtime::InputTab(int page) {
  const Hwnd active = impl_->gate.Tab(page);
  if (active == kNoWindow) {
    return false;
  }
  SheetRecord* sheet = impl_->FindSheet(active);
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
  const Hwnd active = gate.End();
  if (active == kNoWindow) {
    return false;
  }
  const Entry& entry = *Find(active);
  if (entry.kind == WindowKind::Sheet && button == IDCANCEL) {
    SendMessageW(entry.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    // The button's command itself: the sheet's own press of its button is only posted.
    SendMessageW(entry.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
  return true;
}

bool Runtime::InputOk() { return impl_->InputEnd(IDOK); }

bool Runtime::InputClose() { return impl_->InputEnd(IDCANCEL); }

bool Runtime::InputAnswer(int answer) {
  const Hwnd box = impl_->gate.Answer(answer);
  if (box == kNoWindow) {
    return false;
  }
  Entry* entry = impl_->Find(box);
  HWND button = GetDlgItem(entry->hwnd, answer);
  entry->answered = true;
  SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

const std::string& Runtime::LastInputError() const { return impl_->gate.LastError(); }

}  // namespace ui
