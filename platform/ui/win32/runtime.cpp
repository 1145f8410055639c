// The runtime on the platform's own windows: user32's windows, dialogs and message boxes and
// comctl32's property sheet and up-down control. The runtime's handles are indexes into a table
// of the platform's; messages are translated where the two differ (the notify header, the
// control handles in WM_COMMAND and WM_VSCROLL, answers through DWLP_MSGRESULT).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/win32/dialog_bytes.h"
#include "platform/ui/win32/runtime_impl.h"

namespace ui {

namespace {

constexpr wchar_t kInputClass[] = L"SkvInputTimer";
constexpr UINT_PTR kInputTimer = 1;
constexpr UINT kInputTimerMs = 10;
// Posted to a sheet active before its first page existed, for the page to hear of it.
constexpr UINT kPageActivation = WM_APP;
// Posted to a sheet whose page changed, for the focus to follow it.
constexpr UINT kPageShown = WM_APP + 1;
// The desktop's keys for the terminal's trigger keys, in the order of kTriggerKeyCodes.
constexpr std::array<WPARAM, 4> kTriggerFunctionKeys{VK_F5, VK_F6, VK_F7, VK_F8};
static_assert(kTriggerFunctionKeys.size() == kTriggerKeyCodes.size());

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int got =
      GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return text;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Dialog units of `dialog` for a point in its client pixels, and back.
Point ToDialogUnits(HWND dialog, POINT pixels) {
  RECT base{0, 0, 4, 8};
  MapDialogRect(dialog, &base);
  return Point{MulDiv(pixels.x, 4, base.right), MulDiv(pixels.y, 8, base.bottom)};
}

Rect ControlRect(HWND dialog, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The dialog manager converts the corner and the size each on its own.
  const Point topLeft = ToDialogUnits(dialog, POINT{r.left, r.top});
  const Point size = ToDialogUnits(dialog, POINT{r.right - r.left, r.bottom - r.top});
  return Rect{topLeft.x, topLeft.y, size.x, size.y};
}

bool HasStyle(HWND hwnd, DWORD style) {
  return (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & style) != 0;
}

}  // namespace

// The runtime of this thread, for the procedures the platform calls without a context.
thread_local Runtime::Impl* Runtime::Impl::current = nullptr;

// ---- The handle table

Entry* Runtime::Impl::Find(Hwnd hwnd) {
  if (hwnd == kNoWindow || hwnd > entries.size() || entries[hwnd - 1].hwnd == nullptr) {
    return nullptr;
  }
  return &entries[hwnd - 1];
}

const Entry* Runtime::Impl::Find(Hwnd hwnd) const { return const_cast<Impl*>(this)->Find(hwnd); }

HWND Runtime::Impl::Real(Hwnd hwnd) const {
  const Entry* entry = Find(hwnd);
  return entry == nullptr ? nullptr : entry->hwnd;
}

Hwnd Runtime::Impl::Ours(HWND hwnd) const {
  auto it = handles.find(hwnd);
  return it == handles.end() ? kNoWindow : it->second;
}

Hwnd Runtime::Impl::Add(HWND hwnd, WindowKind kind) {
  if (Hwnd known = Ours(hwnd); known != kNoWindow) {
    return known;
  }
  Entry entry;
  entry.hwnd = hwnd;
  entry.kind = kind;
  entries.push_back(std::move(entry));
  const Hwnd ours = static_cast<Hwnd>(entries.size());
  handles[hwnd] = ours;
  return ours;
}

void Runtime::Impl::Erase(HWND hwnd) {
  const Hwnd ours = Ours(hwnd);
  if (ours == kNoWindow) {
    return;
  }
  handles.erase(hwnd);
  entries[ours - 1] = Entry{};
}

void Runtime::Impl::PopModal(Hwnd hwnd) {
  for (auto it = modalStack.begin(); it != modalStack.end(); ++it) {
    if (*it == hwnd) {
      modalStack.erase(it);
      return;
    }
  }
}

SheetRecord* Runtime::Impl::FindSheet(Hwnd hwnd) const {
  for (SheetRecord* sheet : sheets) {
    if (sheet->hwnd == hwnd) {
      return sheet;
    }
  }
  return nullptr;
}

// ---- Procedures

LRESULT CALLBACK Runtime::Impl::PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Impl* impl = current;
  if (impl == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  Hwnd ours = impl->Ours(hwnd);
  if (ours == kNoWindow && impl->creating != nullptr) {
    ours = impl->Add(hwnd, WindowKind::Plain);
    Entry& entry = *impl->Find(ours);
    entry.proc = std::make_shared<const WindowProc>(impl->creating->proc);
    entry.className = impl->creating->className;
    entry.owner = impl->creating->owner;
  }
  Entry* entry = impl->Find(ours);
  if (entry == nullptr || !entry->proc || !*entry->proc) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    impl->Erase(hwnd);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  intptr_t ourLParam = lParam;
  if (message == WM_CREATE) {
    ourLParam = reinterpret_cast<intptr_t>(impl->creating);
  } else if (message == WM_ACTIVATE) {
    ourLParam = static_cast<intptr_t>(impl->Ours(reinterpret_cast<HWND>(lParam)));
  }
  std::shared_ptr<const WindowProc> proc = entry->proc;
  impl->dispatching.push_back(Dispatch{hwnd, message, wParam, lParam});
  const intptr_t result = (*proc)(ours, message, wParam, ourLParam);
  impl->dispatching.pop_back();
  return result;
}

intptr_t Runtime::Impl::CallDialog(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Entry* entry = Find(hwnd);
  if (entry == nullptr || !entry->proc || !*entry->proc) {
    return 0;
  }
  std::shared_ptr<const WindowProc> proc = entry->proc;
  const Hwnd owner = entry->owner;
  switch (message) {
    case WM_COMMAND: {
      // The runtime knows a button's click and a list's selection change; the edit and combo
      // box notifications the desktop adds (EN_CHANGE, CBN_DROPDOWN, ...) are not its own.
      const uint16_t code = HIWORD(wParam);
      const bool fromControl = lParam != 0;
      if (fromControl && code != BN_CLICKED && code != CBN_SELCHANGE) {
        return 0;
      }
      return (*proc)(hwnd, message, wParam, 0);
    }
    case WM_VSCROLL:
      return (*proc)(hwnd, message, wParam,
                     lParam == 0 ? 0 : GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
    case WM_NOTIFY: {
      const auto* real = reinterpret_cast<const NMHDR*>(lParam);
      // The page's view of the header: the sheet as its runtime handle, the code as signed.
      NotifyHeader header{Ours(real->hwndFrom), real->idFrom, static_cast<int32_t>(real->code)};
      if (header.from == kNoWindow) {
        header.from = owner;
      }
      return (*proc)(hwnd, message, wParam, reinterpret_cast<intptr_t>(&header));
    }
    case WM_ACTIVATE:
      return (*proc)(hwnd, message, LOWORD(wParam),
                     static_cast<intptr_t>(Ours(reinterpret_cast<HWND>(lParam))));
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_CANCELMODE:
      return (*proc)(hwnd, message, wParam, lParam);
    default:
      // The desktop's own messages (painting, sizing, focus, colours, ...) keep their default
      // handling; user messages pass as they are.
      if (message >= WM_USER) {
        return (*proc)(hwnd, message, wParam, lParam);
      }
      return 0;
  }
}

INT_PTR CALLBACK Runtime::Impl::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DialogMessage(
      hwnd, message, wParam, lParam,
      message == WM_INITDIALOG ? reinterpret_cast<DialogRecord*>(lParam) : nullptr);
}

// A page gets the sheet's copy of its PROPSHEETPAGEW, whose lParam is the record.
INT_PTR CALLBACK Runtime::Impl::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogRecord* record = nullptr;
  if (message == WM_INITDIALOG) {
    record = reinterpret_cast<DialogRecord*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
  }
  return DialogMessage(hwnd, message, wParam, lParam, record);
}

INT_PTR Runtime::Impl::DialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     DialogRecord* created) {
  Impl* impl = current;
  if (impl == nullptr) {
    return FALSE;
  }
  if (created != nullptr) {
    impl->DialogCreated(hwnd, *created);
    const Hwnd ours = impl->Ours(hwnd);
    const intptr_t param = created->kind == WindowKind::Page
                               ? reinterpret_cast<intptr_t>(created->page)
                               : created->param;
    std::shared_ptr<const WindowProc> proc = impl->Find(ours)->proc;
    // A dialog without a procedure leaves the focus to the dialog manager, as the stand-in does.
    return !*proc || (*proc)(ours, WM_INITDIALOG, 0, param) != 0 ? TRUE : FALSE;
  }
  const Hwnd ours = impl->Ours(hwnd);
  if (ours == kNoWindow) {
    return FALSE;
  }
  if (message == WM_NCDESTROY) {
    impl->PopModal(ours);
    impl->Erase(hwnd);
    return FALSE;
  }
  const intptr_t result = impl->CallDialog(ours, message, wParam, lParam);
  if (message == WM_NOTIFY) {
    if (reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(PSN_SETACTIVE)) {
      PostMessageW(::GetParent(hwnd), kPageShown, 0, 0);
    }
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
  }
  if (message == WM_CLOSE && result == 0 && impl->Find(ours) != nullptr &&
      impl->Find(ours)->kind == WindowKind::Dialog) {
    // As the runtime's dialogs do: a close request not handled ends a dialog that its procedure
    // has not ended with Cancel; the desktop's default would send the command Cancel instead.
    if (!impl->Find(ours)->ended) {
      impl->self.EndDialog(ours, IDCANCEL);
    }
    return TRUE;
  }
  if (result == 0) {
    return FALSE;  // the dialog manager's default handling
  }
  // A handled message's answer is what Send returns, as on the terminal.
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

void Runtime::Impl::DialogCreated(HWND hwnd, DialogRecord& record) {
  const Hwnd ours = Add(hwnd, record.kind);
  Entry& entry = *Find(ours);
  entry.proc = std::make_shared<const WindowProc>(record.proc);
  entry.dialogTemplate = record.dialogTemplate;
  entry.owner = record.owner;
  if (record.kind == WindowKind::Page) {
    SheetRecord& sheet = *sheets.back();
    entry.owner = sheet.hwnd;
    if (std::find_if(sheet.created.begin(), sheet.created.end(),
                     [](Hwnd made) { return made != kNoWindow; }) == sheet.created.end()) {
      GivePagesTheirSize(Real(sheet.hwnd), hwnd, sheet);
    }
    sheet.created[static_cast<size_t>(record.index)] = ours;
  } else {
    modalStack.push_back(ours);
  }
  SetIcons(hwnd, *record.dialogTemplate);
  // Every control the template names must exist in the real dialog.
  for (const ControlTemplate& item : record.dialogTemplate->controls) {
    if (item.id != kNoControlId && GetDlgItem(hwnd, item.id) == nullptr) {
      std::fprintf(stderr, "dialog %d: the dialog manager made no control %d\n",
                   record.dialogTemplate->id, item.id);
      std::abort();
    }
  }
}

// A small picture drawn from the icon's rows of characters, in the dialog's font.
HICON Runtime::Impl::Icon(int id) {
  if (auto it = icons.find(id); it != icons.end()) {
    return it->second;
  }
  const IconResource* icon = module.FindIcon(id);
  if (icon == nullptr) {
    return nullptr;
  }
  constexpr int kSize = 32;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP colour = CreateCompatibleBitmap(screen, kSize, kSize);
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(dc, colour);
  RECT all{0, 0, kSize, kSize};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The rows' characters are wide ones, two average widths each: a row of them fills the square's
  // width exactly, as a row of the terminal's cells does.
  HFONT font = CreateFontW(kSize / icon->height, kSize / (2 * icon->width), 0, 0, FW_BOLD, 0, 0, 0,
                           DEFAULT_CHARSET, 0, 0, 0, 0,
                           reinterpret_cast<const wchar_t*>(win32::kDesktopFont.data()));
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (int row = 0; row < icon->height; ++row) {
    std::u16string line(icon->rows[static_cast<size_t>(row)]);
    RECT r{0, row * kSize / icon->height, kSize, (row + 1) * kSize / icon->height};
    DrawTextW(dc, Wide(line), -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, mask);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(dc, old);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON made = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  icons[id] = made;
  return made;
}

void Runtime::Impl::SetIcons(HWND dialog, const DialogTemplate& dialogTemplate) {
  HWND child = GetWindow(dialog, GW_CHILD);
  for (const ControlTemplate& item : dialogTemplate.controls) {
    if (child == nullptr) {
      return;
    }
    if (item.kind == ControlKind::Icon) {
      SetWindowLongPtrW(child, GWL_STYLE, static_cast<LONG_PTR>(item.style));
      SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(Icon(item.iconId)), 0);
    }
    child = GetWindow(child, GW_HWNDNEXT);
  }
}

// ---- Property sheet

int CALLBACK Runtime::Impl::SheetCallbackProc(HWND hwnd, UINT message, LPARAM lParam) {
  Impl* impl = current;
  if (impl == nullptr || impl->sheets.empty()) {
    return 0;
  }
  SheetRecord& sheet = *impl->sheets.back();
  switch (message) {
    case PSCB_PRECREATE: {
      // The callback expects the style field first, as in the terminal's template; the
      // desktop's sheet template may be the extended kind, whose style lies after its header.
      auto* bytes = reinterpret_cast<unsigned char*>(lParam);
      uint16_t signature = 0;
      std::memcpy(&signature, bytes + 2, sizeof signature);
      unsigned char* style = signature == 0xFFFF ? bytes + 12 : bytes;
      if (sheet.callback) {
        sheet.callback(kNoWindow, PSCB_PRECREATE, reinterpret_cast<intptr_t>(style));
      }
      std::memcpy(&sheet.style, style, sizeof sheet.style);
      return 0;
    }
    case PSCB_INITIALIZED:
      impl->SheetInitialized(hwnd);
      return 0;
    default:
      // The desktop's button-pressed report (3) would read as the terminal's version query.
      return 0;
  }
}

void Runtime::Impl::SheetInitialized(HWND hwnd) {
  SheetRecord& sheet = *sheets.back();
  sheet.hwnd = Add(hwnd, WindowKind::Sheet);
  modalStack.push_back(sheet.hwnd);
  sheet.sheetProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Impl::SheetProc)));
  // The dialog manager activates the sheet before the sheet makes its first page.
  if (GetActiveWindow() == hwnd) {
    PostMessageW(hwnd, kPageActivation, 0, 0);
  }
  if (HICON icon = Icon(sheet.iconId)) {
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  // The desktop's sheet never asks; the runtime asks as the terminal's does.
  if (sheet.callback) {
    sheet.version = sheet.callback(sheet.hwnd, ui::PSCB_GETVERSION, 0);
  }
}

// The desktop's sheet sizes its page area in its own font's dialog units, which are smaller than
// the pages' where the two fonts differ. When the first page is made, before the sheet fits it
// into the area, the sheet grows until the area holds every page's template, its buttons moving
// with its bottom right corner.
void Runtime::Impl::GivePagesTheirSize(HWND sheet, HWND page, const SheetRecord& record) {
  HWND tabs = PropSheet_GetTabControl(sheet);
  if (tabs == nullptr) {
    return;
  }
  RECT needed{0, 0, 0, 0};
  for (const DialogRecord& other : record.pages) {
    // Every page's template has the same font as the first one's.
    RECT size{0, 0, other.dialogTemplate->cx, other.dialogTemplate->cy};
    MapDialogRect(page, &size);
    needed.right = std::max(needed.right, size.right);
    needed.bottom = std::max(needed.bottom, size.bottom);
  }
  RECT area;
  ::GetWindowRect(tabs, &area);
  TabCtrl_AdjustRect(tabs, FALSE, &area);
  const int dx = std::max(0, static_cast<int>(needed.right - (area.right - area.left)));
  const int dy = std::max(0, static_cast<int>(needed.bottom - (area.bottom - area.top)));
  if (dx == 0 && dy == 0) {
    return;
  }
  RECT frame;
  ::GetWindowRect(sheet, &frame);
  SetWindowPos(sheet, nullptr, 0, 0, frame.right - frame.left + dx, frame.bottom - frame.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = GetWindow(sheet, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(child, &r);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&r), 2);
    if (child == tabs) {
      SetWindowPos(child, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (child != page) {
      // The buttons below the tabs.
      SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// The sheet's procedure under the runtime's: window activation also reaches the current page,
// as on the terminal, where the pages hear of it.
LRESULT CALLBACK Runtime::Impl::SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Impl* impl = current;
  SheetRecord* sheet = nullptr;
  for (SheetRecord* open : impl->sheets) {
    if (impl->Real(open->hwnd) == hwnd) {
      sheet = open;
    }
  }
  if (sheet == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == WM_CLOSE) {
    // Wine's sheet asks the page on a close request and, when refused, asks again for the Cancel
    // command its dialog manager then posts: one request, one question, as Cancel asks.
    return CallWindowProcW(sheet->sheetProc, hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  const auto toPage = [&](WPARAM state, LPARAM other) {
    if (Hwnd page = impl->Ours(PropSheet_GetCurrentPageHwnd(hwnd)); page != kNoWindow) {
      impl->CallDialog(page, WM_ACTIVATE, state, other);
    }
  };
  if (message == kPageActivation) {
    if (GetActiveWindow() == hwnd) {  // else deactivated since, which the page heard of
      toPage(WA_ACTIVE, 0);
    }
    return 0;
  }
  if (message == kPageShown) {
    FocusShownPage(hwnd);
    return 0;
  }
  const LRESULT result = CallWindowProcW(sheet->sheetProc, hwnd, message, wParam, lParam);
  if (message == WM_ACTIVATE) {
    toPage(wParam, lParam);
  }
  return result;
}

// Wine's sheet changes its page by keys (Ctrl+Tab, Ctrl+PgDn) and by PSM_SETCURSEL without
// moving the focus, which stays on a control of the page it hid: Tab and Space would reach that
// hidden control, and a button pressed there holds the mouse capture in a hidden window, where
// Wine's loop spins and Escape no longer reaches the sheet. A focus the new page leaves hidden goes
// to its first tab stop, as when a dialog is shown, or to the tabs on a page without one.
void Runtime::Impl::FocusShownPage(HWND sheet) {
  HWND page = PropSheet_GetCurrentPageHwnd(sheet);
  HWND focus = GetFocus();
  if (page == nullptr || (focus != nullptr && IsWindowVisible(focus))) {
    return;
  }
  HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
  if (first == nullptr || first == page || !IsWindowVisible(first)) {
    first = PropSheet_GetTabControl(sheet);
  }
  SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

// Messages as the thread's loops take them from the queue, for what those loops do otherwise than
// the runtime promises.
LRESULT CALLBACK Runtime::Impl::MessageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  Impl* impl = current;
  if (code == HC_ACTION && wParam == PM_REMOVE && impl != nullptr) {
    if (impl->TakePageKey(*msg)) {
      msg->message = WM_NULL;
    } else {
      impl->MapTriggerKey(*msg);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A desktop keyboard has no trigger key: F5 to F8 stand for them, as on the terminal. The press and
// the release go on as the trigger key's, to the window that takes the runtime's keys (the
// calibration dialog has no control that takes the focus, so its focused static would drop them).
void Runtime::Impl::MapTriggerKey(MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) {
    return;
  }
  const auto key = std::ranges::find(kTriggerFunctionKeys, msg.wParam);
  if (key == kTriggerFunctionKeys.end()) {
    return;
  }
  const int trigger = kTriggerKeyCodes[static_cast<size_t>(key - kTriggerFunctionKeys.begin())];
  if (HWND target = Real(gate.Key(trigger))) {
    msg.hwnd = target;
    msg.wParam = static_cast<WPARAM>(trigger);
  }
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp in the sheet: Wine's modal loop hands every
// message to the dialog manager, which does not know them, so they go to the sheet's own handling
// of a modeless sheet's messages (which lets a control that wants them keep them, and asks the
// page to be left).
bool Runtime::Impl::TakePageKey(const MSG& msg) {
  const bool pageKey = msg.message == WM_KEYDOWN &&
                       (msg.wParam == VK_TAB || msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR);
  if (!pageKey || sheets.empty() || (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
    return false;
  }
  HWND sheet = Real(sheets.back()->hwnd);
  return sheet != nullptr && msg.hwnd != nullptr && GetAncestor(msg.hwnd, GA_ROOT) == sheet &&
         SendMessageW(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)) != FALSE;
}

// ---- Message boxes

LRESULT CALLBACK Runtime::Impl::BoxHook(int code, WPARAM wParam, LPARAM lParam) {
  Impl* impl = current;
  if (impl != nullptr && code == HCBT_ACTIVATE && impl->pendingBox != nullptr) {
    HWND box = reinterpret_cast<HWND>(wParam);
    const PendingBox& pending = *impl->pendingBox;
    impl->pendingBox = nullptr;
    const Hwnd ours = impl->Add(box, WindowKind::MessageBox);
    Entry& entry = *impl->Find(ours);
    entry.text = pending.text;
    entry.flags = pending.flags;
    entry.owner = pending.owner;
    impl->modalStack.push_back(ours);
    if (impl->frontEnd != nullptr) {
      impl->frontEnd->MessageBoxOpened(impl->self, ours);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// ---- Input timer

LRESULT CALLBACK Runtime::Impl::InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Impl* impl = current;
  // The timer comes only when nothing else is queued: the runtime waits for input.
  if (message == WM_TIMER && wParam == kInputTimer && impl != nullptr &&
      impl->frontEnd != nullptr) {
    // The dialog manager shows a new dialog once its queue is empty; until then this tick
    // passes, or the timer would keep the queue full and the dialog hidden.
    HWND active = impl->Real(impl->self.ActiveWindow());
    if (active != nullptr && !IsWindowVisible(active)) {
      return 0;
    }
    if (!impl->frontEnd->WaitForInput(impl->self)) {
      impl->self.PostQuit(0);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- Runtime

namespace {

// The thread's queue outlives a runtime: what one left (a quit request above all) must not
// reach the next, whose queue starts empty as the stand-in's does.
void DropQueuedMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

Runtime::Runtime(const Module& module) : impl_(std::make_unique<Impl>(*this, module)) {
  DropQueuedMessages();
  Impl::current = impl_.get();
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_UPDOWN_CLASS | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSW input{};
  input.lpfnWndProc = &Impl::InputProc;
  input.hInstance = Instance();
  input.lpszClassName = kInputClass;
  RegisterClassW(&input);
  impl_->messageHook =
      SetWindowsHookExW(WH_GETMESSAGE, &Impl::MessageHook, nullptr, GetCurrentThreadId());
}

Runtime::~Runtime() {
  SetFrontEnd(nullptr);
  UnhookWindowsHookEx(impl_->messageHook);
  for (Entry& entry : impl_->entries) {
    if (entry.hwnd != nullptr && !entry.foreign && entry.kind == WindowKind::Plain) {
      ::DestroyWindow(entry.hwnd);
    }
  }
  for (auto& [id, icon] : impl_->icons) {
    DestroyIcon(icon);
  }
  DropQueuedMessages();
  if (Impl::current == impl_.get()) {
    Impl::current = nullptr;
  }
}

const Module& Runtime::module() const { return impl_->module; }

void Runtime::SetFrontEnd(FrontEnd* frontEnd) {
  impl_->frontEnd = frontEnd;
  if (frontEnd != nullptr && impl_->inputWindow == nullptr) {
    impl_->inputWindow = CreateWindowExW(0, kInputClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         Instance(), nullptr);
    SetTimer(impl_->inputWindow, kInputTimer, kInputTimerMs, nullptr);
  } else if (frontEnd == nullptr && impl_->inputWindow != nullptr) {
    KillTimer(impl_->inputWindow, kInputTimer);
    ::DestroyWindow(impl_->inputWindow);
    impl_->inputWindow = nullptr;
  }
}

Hwnd Runtime::CreateWindow(const WindowSpec& windowSpec) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &Impl::PlainProc;
  windowClass.hInstance = Instance();
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = Wide(windowSpec.className);
  RegisterClassW(&windowClass);  // fails harmlessly once registered

  const bool noRect = windowSpec.rect == Rect{0, 0, 0, 0};
  impl_->creating = &windowSpec;
  HWND hwnd = CreateWindowExW(0, Wide(windowSpec.className), Wide(windowSpec.title),
                              windowSpec.style, noRect ? CW_USEDEFAULT : windowSpec.rect.x,
                              noRect ? CW_USEDEFAULT : windowSpec.rect.y, windowSpec.rect.width,
                              windowSpec.rect.height, impl_->Real(windowSpec.owner), nullptr,
                              Instance(), nullptr);
  impl_->creating = nullptr;
  return hwnd == nullptr ? kNoWindow : impl_->Ours(hwnd);
}

void Runtime::DestroyWindow(Hwnd hwnd) {
  const Entry* entry = impl_->Find(hwnd);
  if (entry != nullptr && entry->kind == WindowKind::Plain && !entry->foreign) {
    ::DestroyWindow(entry->hwnd);
  }
}

bool Runtime::IsWindow(Hwnd hwnd) const {
  HWND real = impl_->Real(hwnd);
  return real != nullptr && ::IsWindow(real);
}

Hwnd Runtime::GetParent(Hwnd hwnd) const {
  const Entry* entry = impl_->Find(hwnd);
  return entry == nullptr ? kNoWindow : entry->owner;
}

void Runtime::ShowWindow(Hwnd hwnd, bool show) {
  if (HWND real = impl_->Real(hwnd)) {
    ::ShowWindow(real, show ? SW_SHOW : SW_HIDE);
  }
}

bool Runtime::IsWindowEnabled(Hwnd hwnd) const {
  HWND real = impl_->Real(hwnd);
  if (real == nullptr) {
    return false;
  }
  return ::IsWindowEnabled(real) && ::IsWindowEnabled(GetAncestor(real, GA_ROOT));
}

Rect Runtime::GetWindowRect(Hwnd hwnd) const {
  RECT r{};
  if (HWND real = impl_->Real(hwnd)) {
    ::GetWindowRect(real, &r);
  }
  return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Runtime::MoveWindow(Hwnd hwnd, Rect rect) {
  if (HWND real = impl_->Real(hwnd)) {
    ::MoveWindow(real, rect.x, rect.y, rect.width, rect.height, TRUE);
  }
}

void Runtime::SetForegroundWindow(Hwnd hwnd) {
  if (HWND real = impl_->Real(hwnd)) {
    ::SetForegroundWindow(real);
  }
}

Hwnd Runtime::GetForegroundWindow() const { return impl_->Ours(::GetForegroundWindow()); }

Hwnd Runtime::FindWindow(std::u16string_view title) const {
  const std::u16string text(title);
  HWND found = ::FindWindowW(nullptr, Wide(text));
  if (found == nullptr) {
    return kNoWindow;
  }
  if (Hwnd ours = impl_->Ours(found); ours != kNoWindow) {
    return ours;
  }
  const Hwnd added = impl_->Add(found, WindowKind::Plain);
  impl_->Find(added)->foreign = true;
  return added;
}

ShellFlags& Runtime::Shell(Hwnd hwnd) {
  if (Entry* entry = impl_->Find(hwnd)) {
    return entry->shell;
  }
  impl_->scratchShell = ShellFlags{};
  return impl_->scratchShell;
}

// The window manager finds and raises other processes' windows itself.
void Runtime::AnnounceWindows() {}  // the system's own windows are found as they are made
int Runtime::ForegroundRequestFd() const { return -1; }
int Runtime::TakeForegroundRequests() { return 0; }

intptr_t Runtime::Send(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  HWND real = impl_->Real(hwnd);
  return real == nullptr ? 0 : SendMessageW(real, message, wParam, lParam);
}

void Runtime::Post(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (HWND real = impl_->Real(hwnd)) {
    PostMessageW(real, message, wParam, lParam);
  }
}

void Runtime::PostQuit(int exitCode) {
  PostQuitMessage(exitCode);
  // The dialog manager's loop ends a dialog on the quit without its close request, which is the
  // dialog's way out (where it puts back what it set aside): send it first, the newest dialog
  // first. The quit is already posted, so a box the close opens ends at once.
  for (size_t i = impl_->entries.size(); i-- > 0;) {
    const Entry& entry = impl_->entries[i];
    if (entry.hwnd != nullptr && entry.kind == WindowKind::Dialog && !entry.ended) {
      SendMessageW(entry.hwnd, WM_CLOSE, 0, 0);
    }
  }
}

intptr_t Runtime::DefWindowProc(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  HWND real = impl_->Real(hwnd);
  if (real == nullptr) {
    return 0;
  }
  // The platform's own parameters of a message the runtime translated.
  for (auto it = impl_->dispatching.rbegin(); it != impl_->dispatching.rend(); ++it) {
    if (it->hwnd == real && it->message == message) {
      return DefWindowProcW(real, message, it->wParam, it->lParam);
    }
  }
  return DefWindowProcW(real, message, wParam, lParam);
}

int Runtime::RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool Runtime::RunOnce() {
  MSG msg;
  if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
    return false;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

int Runtime::MessageBox(Hwnd owner, std::u16string_view text, std::u16string_view caption,
                        uint32_t flags) {
  const PendingBox pending{std::u16string(text), std::u16string(caption), flags, owner};
  const PendingBox* outer = impl_->pendingBox;
  impl_->pendingBox = &pending;
  HHOOK hook = SetWindowsHookExW(WH_CBT, &Impl::BoxHook, nullptr, GetCurrentThreadId());
  const int result =
      MessageBoxW(impl_->Real(owner), Wide(pending.text), Wide(pending.caption), flags);
  UnhookWindowsHookEx(hook);
  impl_->pendingBox = outer;
  // The box is gone; its entry goes with it.
  for (auto it = impl_->modalStack.rbegin(); it != impl_->modalStack.rend(); ++it) {
    Entry* entry = impl_->Find(*it);
    if (entry != nullptr && entry->kind == WindowKind::MessageBox && !::IsWindow(entry->hwnd)) {
      const HWND gone = entry->hwnd;
      impl_->PopModal(*it);
      impl_->Erase(gone);
      break;
    }
  }
  return result;
}

intptr_t Runtime::DialogBox(int templateId, Hwnd owner, WindowProc proc, intptr_t param) {
  const DialogTemplate* dialogTemplate = impl_->module.FindDialog(templateId);
  if (dialogTemplate == nullptr) {
    return -1;
  }
  DialogRecord record;
  record.proc = std::move(proc);
  record.dialogTemplate = dialogTemplate;
  record.kind = WindowKind::Dialog;
  record.owner = owner;
  record.param = param;
  record.bytes = win32::BuildDialogBytes(*dialogTemplate);
  const INT_PTR result = DialogBoxIndirectParamW(
      Instance(), reinterpret_cast<const DLGTEMPLATE*>(record.bytes.data()), impl_->Real(owner),
      &Impl::DialogProc, reinterpret_cast<LPARAM>(&record));
  if (result == -1) {
    std::fprintf(stderr, "dialog %d: the dialog manager refused the template (error %lu)\n",
                 templateId, GetLastError());
  }
  return result;
}

void Runtime::EndDialog(Hwnd dialog, intptr_t result) {
  Entry* entry = impl_->Find(dialog);
  if (entry != nullptr && entry->kind == WindowKind::Dialog) {
    entry->ended = true;
    ::EndDialog(entry->hwnd, result);
  }
}

intptr_t Runtime::PropertySheet(const SheetHeader& header) {
  constexpr uint32_t kRecordSize = 40;  // the terminal's header and page records
  if (header.size != kRecordSize || (header.flags & PSH_PROPSHEETPAGE) == 0 ||
      header.pages == nullptr || header.pageCount == 0 || header.startPage >= header.pageCount) {
    return -1;
  }
  SheetRecord sheet;
  sheet.callback = (header.flags & PSH_USECALLBACK) != 0 ? header.callback : SheetCallback();
  sheet.iconId = (header.flags & PSH_USEICONID) != 0 ? header.iconId : 0;
  sheet.pages.resize(header.pageCount);
  sheet.created.assign(header.pageCount, kNoWindow);
  std::vector<PROPSHEETPAGEW> pages(header.pageCount);
  for (uint32_t i = 0; i < header.pageCount; ++i) {
    const PageSpec& pageSpec = header.pages[i];
    const Module* instance = pageSpec.instance != nullptr ? pageSpec.instance : &impl_->module;
    const DialogTemplate* dialog = instance->FindDialog(pageSpec.templateId);
    if (pageSpec.size != kRecordSize || dialog == nullptr) {
      std::fprintf(stderr, "sheet: page %u has no template %d\n", i, pageSpec.templateId);
      return -1;
    }
    DialogRecord& record = sheet.pages[i];
    record.proc = pageSpec.proc;
    record.dialogTemplate = dialog;
    record.kind = WindowKind::Page;
    record.page = &pageSpec;
    record.index = static_cast<int>(i);
    record.bytes = win32::BuildDialogBytes(*dialog);
    PROPSHEETPAGEW& page = pages[i];
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT;
    page.hInstance = Instance();
    page.pResource = reinterpret_cast<const DLGTEMPLATE*>(record.bytes.data());
    page.pfnDlgProc = &Impl::PageProc;
    page.lParam = reinterpret_cast<LPARAM>(&record);
  }

  // The terminal's flags in the desktop's header: the maximise bit is the desktop's wizard
  // bit and is left out (the sheet takes the size its pages need); the icon goes by handle;
  // the desktop's Apply button, which the terminal's sheet lacks, is left out.
  const std::u16string caption = header.caption != nullptr ? header.caption : u"";
  PROPSHEETHEADERW desktop{};
  desktop.dwSize = sizeof desktop;
  desktop.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_NOAPPLYNOW;
  desktop.hwndParent = impl_->Real(header.parent);
  desktop.hInstance = Instance();
  if (HICON icon = impl_->Icon(sheet.iconId)) {
    desktop.dwFlags |= PSH_USEHICON;
    desktop.hIcon = icon;
  }
  desktop.pszCaption = Wide(caption);
  desktop.nPages = header.pageCount;
  desktop.nStartPage = header.startPage;
  desktop.ppsp = pages.data();
  desktop.pfnCallback = &Impl::SheetCallbackProc;

  impl_->sheets.push_back(&sheet);
  const INT_PTR result = PropertySheetW(&desktop);
  impl_->sheets.pop_back();
  impl_->PopModal(sheet.hwnd);
  if (Entry* entry = impl_->Find(sheet.hwnd)) {
    impl_->Erase(entry->hwnd);
  }
  if (result < 0) {
    std::fprintf(stderr, "sheet: the platform's property sheet failed (error %lu)\n",
                 GetLastError());
    return -1;
  }
  return result > 0 ? 1 : 0;
}

// ---- Controls

const ControlTemplate* Runtime::Impl::TemplateItem(Hwnd dialog, int id) const {
  const Entry* entry = Find(dialog);
  if (entry == nullptr || entry->dialogTemplate == nullptr || id == kNoControlId) {
    return nullptr;
  }
  for (const ControlTemplate& item : entry->dialogTemplate->controls) {
    if (item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

HWND Runtime::Impl::ControlOf(const char* function, Hwnd dialog, int id) const {
  HWND real = Real(dialog);
  HWND control = real == nullptr || id == kNoControlId ? nullptr : GetDlgItem(real, id);
  if (control == nullptr) {
    // A page addressing a control its dialog lacks is a programming error.
    const Entry* entry = Find(dialog);
    std::fprintf(
        stderr, "%s: window %u (template %d) has no control %d\n", function,
        static_cast<unsigned>(dialog),
        entry != nullptr && entry->dialogTemplate != nullptr ? entry->dialogTemplate->id : 0, id);
    std::abort();
  }
  return control;
}

bool Runtime::HasControl(Hwnd dialog, int id) const {
  HWND real = impl_->Real(dialog);
  return real != nullptr && id != kNoControlId && GetDlgItem(real, id) != nullptr;
}

void Runtime::ShowControl(Hwnd dialog, int id, bool show) {
  ::ShowWindow(impl_->ControlOf("ShowControl", dialog, id), show ? SW_SHOWNA : SW_HIDE);
}

bool Runtime::IsControlVisible(Hwnd dialog, int id) const {
  return HasStyle(impl_->ControlOf("IsControlVisible", dialog, id), WS_VISIBLE);
}

void Runtime::CheckButton(Hwnd dialog, int id, bool checked) {
  SendMessageW(impl_->ControlOf("CheckButton", dialog, id), BM_SETCHECK,
               checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Runtime::IsButtonChecked(Hwnd dialog, int id) const {
  return SendMessageW(impl_->ControlOf("IsButtonChecked", dialog, id), BM_GETCHECK, 0, 0) ==
         BST_CHECKED;
}

void Runtime::ListReset(Hwnd dialog, int id) {
  SendMessageW(impl_->ControlOf("ListReset", dialog, id), CB_RESETCONTENT, 0, 0);
}

int Runtime::ListAppend(Hwnd dialog, int id, std::u16string_view text) {
  const std::u16string item(text);
  HWND list = impl_->ControlOf("ListAppend", dialog, id);
  // The open list is as wide as its longest entry, which the closed field may be too narrow for.
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE extent{0, 0};
  GetTextExtentPoint32W(dc, Wide(item), static_cast<int>(item.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  const LRESULT width = extent.cx + GetSystemMetrics(SM_CXVSCROLL) + 8;
  if (width > SendMessageW(list, CB_GETDROPPEDWIDTH, 0, 0)) {
    SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
  }
  return static_cast<int>(
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item))));
}

void Runtime::ListSelect(Hwnd dialog, int id, int position) {
  // A position the list lacks selects nothing, as the platform's documentation says; Wine's
  // combo box would keep the old selection, so such a position is sent as -1.
  HWND list = impl_->ControlOf("ListSelect", dialog, id);
  const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  const int selected = position >= 0 && position < count ? position : -1;
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int Runtime::ListSelectString(Hwnd dialog, int id, std::u16string_view text) {
  const std::u16string prefix(text);
  const LRESULT found =
      SendMessageW(impl_->ControlOf("ListSelectString", dialog, id), CB_SELECTSTRING,
                   static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Wide(prefix)));
  return found == CB_ERR ? -1 : static_cast<int>(found);
}

int Runtime::ListSelection(Hwnd dialog, int id) const {
  const LRESULT selection =
      SendMessageW(impl_->ControlOf("ListSelection", dialog, id), CB_GETCURSEL, 0, 0);
  return selection == CB_ERR ? -1 : static_cast<int>(selection);
}

int Runtime::ListCount(Hwnd dialog, int id) const {
  return static_cast<int>(
      SendMessageW(impl_->ControlOf("ListCount", dialog, id), CB_GETCOUNT, 0, 0));
}

void Runtime::SetText(Hwnd dialog, int id, std::u16string_view text) {
  const std::u16string value(text);
  SetWindowTextW(impl_->ControlOf("SetText", dialog, id), Wide(value));
}

std::u16string Runtime::GetText(Hwnd dialog, int id) const {
  return WindowText(impl_->ControlOf("GetText", dialog, id));
}

void Runtime::SetUpDownRange(Hwnd dialog, int id, int low, int high) {
  SendMessageW(impl_->ControlOf("SetUpDownRange", dialog, id), UDM_SETRANGE32,
               static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

void Runtime::SetUpDownPos(Hwnd dialog, int id, int position) {
  SendMessageW(impl_->ControlOf("SetUpDownPos", dialog, id), UDM_SETPOS32, 0,
               static_cast<LPARAM>(position));
}

int Runtime::GetUpDownPos(Hwnd dialog, int id) {
  BOOL failed = FALSE;
  return static_cast<int>(SendMessageW(impl_->ControlOf("GetUpDownPos", dialog, id), UDM_GETPOS32,
                                       0, reinterpret_cast<LPARAM>(&failed)));
}

Point Runtime::ControlTopLeft(Hwnd dialog, int id) const {
  const Rect r = ControlRect(impl_->Real(dialog), impl_->ControlOf("ControlTopLeft", dialog, id));
  return Point{r.x, r.y};
}

void Runtime::MoveControl(Hwnd dialog, int id, Point topLeft) {
  HWND control = impl_->ControlOf("MoveControl", dialog, id);
  RECT r{topLeft.x, topLeft.y, 0, 0};
  MapDialogRect(impl_->Real(dialog), &r);
  SetWindowPos(control, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- What a front-end shows

std::vector<Hwnd> Runtime::WindowStack() const {
  std::vector<Hwnd> stack;
  for (size_t i = 0; i < impl_->entries.size(); ++i) {
    const Entry& entry = impl_->entries[i];
    if (entry.hwnd != nullptr && !entry.foreign && entry.kind == WindowKind::Plain) {
      stack.push_back(static_cast<Hwnd>(i + 1));
    }
  }
  stack.insert(stack.end(), impl_->modalStack.begin(), impl_->modalStack.end());
  return stack;
}

Hwnd Runtime::ActiveWindow() const {
  const std::vector<Hwnd> stack = WindowStack();
  return stack.empty() ? kNoWindow : stack.back();
}

namespace {

std::vector<std::u16string> ListItems(HWND list) {
  std::vector<std::u16string> items;
  const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::u16string text(static_cast<size_t>(length < 0 ? 0 : length) + 1, u'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length < 0 ? 0 : length));
    items.push_back(std::move(text));
  }
  return items;
}

// What the real control `child` of `dialog` holds, as the stand-in keeps it; `index` is its place
// in template order.
ControlState InspectControl(HWND dialog, HWND child, const ControlTemplate& item, int index) {
  ControlState control{};
  control.id = item.id;
  control.kind = item.kind;
  control.style = item.style;
  control.iconId = item.iconId;
  if (child == nullptr) {
    return control;
  }
  control.rect = ControlRect(dialog, child);
  if (item.kind == ControlKind::List) {
    // A closed combo box shows only its field; the height the template gives is that of the
    // open list, which the pages never change (Wine sizes the open list by its items).
    control.rect.height = item.cy;
  }
  control.visible = HasStyle(child, WS_VISIBLE);
  switch (item.kind) {
    case ControlKind::Check:
      control.checked = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
      control.text = WindowText(child);
      break;
    case ControlKind::Button:
    case ControlKind::Static:
    case ControlKind::Edit:
      control.text = WindowText(child);
      break;
    case ControlKind::List: {
      control.items = ListItems(child);
      const LRESULT selection = SendMessageW(child, CB_GETCURSEL, 0, 0);
      control.selection = selection == CB_ERR ? -1 : static_cast<int>(selection);
      break;
    }
    case ControlKind::UpDown: {
      BOOL failed = FALSE;
      control.position =
          static_cast<int>(SendMessageW(child, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
      int low = 0;
      int high = 0;
      SendMessageW(child, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                   reinterpret_cast<LPARAM>(&high));
      control.low = low;
      control.high = high;
      control.buddyIndex = index - 1;
      break;
    }
    case ControlKind::Icon:
      break;
  }
  return control;
}

}  // namespace

WindowState Runtime::Inspect(Hwnd hwnd) const {
  WindowState state{};
  const Entry* entry = impl_->Find(hwnd);
  if (entry == nullptr) {
    return state;
  }
  HWND real = entry->hwnd;
  state.hwnd = hwnd;
  state.kind = entry->kind;
  state.className = entry->className;
  state.title = WindowText(real);
  state.owner = entry->owner;
  state.visible = IsWindowVisible(real) != FALSE;
  state.enabled = IsWindowEnabled(hwnd);
  state.shell = entry->shell;
  state.rect = GetWindowRect(hwnd);
  state.style = static_cast<uint32_t>(GetWindowLongPtrW(real, GWL_STYLE));
  state.dialogTemplate = entry->dialogTemplate;
  state.text = entry->text;
  state.flags = entry->flags;
  if (entry->kind == WindowKind::Page && state.title.empty() && entry->dialogTemplate != nullptr) {
    state.title = entry->dialogTemplate->caption;
  }
  if (entry->dialogTemplate != nullptr) {
    // The dialog manager made the controls in template order, each a child of the dialog.
    HWND child = GetWindow(real, GW_CHILD);
    for (const ControlTemplate& item : entry->dialogTemplate->controls) {
      state.controls.push_back(
          InspectControl(real, child, item, static_cast<int>(state.controls.size())));
      if (child != nullptr) {
        child = GetWindow(child, GW_HWNDNEXT);
      }
    }
  }
  if (const SheetRecord* sheet = impl_->FindSheet(hwnd)) {
    for (const DialogRecord& page : sheet->pages) {
      state.tabs.emplace_back(page.dialogTemplate->caption);
    }
    state.pages = sheet->created;
    HWND tabs = PropSheet_GetTabControl(real);
    state.currentPage = tabs == nullptr ? -1 : TabCtrl_GetCurSel(tabs);
    state.iconId = sheet->iconId;
    state.sheetVersion = sheet->version;
    state.style = sheet->style;
  }
  return state;
}

// The real controls keep no revisions: everything is taken as changed, and copied anew.
void Runtime::Update(Hwnd hwnd, WindowState& state) const { state = Inspect(hwnd); }

}  // namespace ui
