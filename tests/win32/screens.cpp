// skvset.exe as a person sees it, from another process on the same Wine desktop: each of the eight
// pages, the calibration dialog and the save question are brought up on the running tool, made
// active, photographed into %SKV_SCREENS_DIR% as BMP files and measured; then skvset.exe is
// started on %SKV_SCREENS_FAULTY_HOME%, whose driver fails, and its box is measured. Every control
// must lie inside its page or dialog, and its text, measured with its font and wrapping, must fit
// it. Prints "layout: N controls on M templates measured, K clipped" and fails when K is not 0.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/win32/dialog_bytes.h"
#include "platform/ui/win32/windows_api.h"
#include "resources/resources.h"
#include "tests/win32/window_texts.h"

namespace {

constexpr wchar_t kSheetTitle[] = L"スキャナ設定ツール";
constexpr wchar_t kCalibrationTitle[] = L"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ";
constexpr wchar_t kDriverBoxTitle[] = L"スキャナ設定";
constexpr int kOthersPage = 6;
constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

using test_support::ClassName;
using test_support::Utf8;
using test_support::WindowText;
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// A window's rectangle in the client coordinates of `parent`.
RECT RectIn(HWND parent, HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Waits for `find` to give a visible window: the tool runs in another process.
template <typename Find>
HWND WaitFor(Find find) {
  for (int i = 0; i < 200; ++i) {
    if (HWND hwnd = find(); hwnd != nullptr && IsWindowVisible(hwnd)) {
      Sleep(100);  // let it paint
      return hwnd;
    }
    Sleep(50);
  }
  return nullptr;
}

class Layout {
 public:
  // The controls of a dialog made from one of the module's templates, or of a message box.
  void Measure(HWND dialog, const std::string& name) {
    ++templates_;
    HFONT font = FontOf(dialog);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    RECT client;
    GetClientRect(dialog, &client);
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
      if (ClassName(control) == L"#32770") {
        continue;  // a page of the sheet, measured on its own
      }
      ++controls_;
      const std::string what = name + " control " + std::to_string(GetDlgCtrlID(control));
      const RECT r = RectIn(dialog, control);
      if (r.left < client.left || r.top < client.top || r.right > client.right ||
          r.bottom > client.bottom) {
        Clipped(what + " lies outside its window");
        continue;
      }
      if (std::optional<std::string> problem = TextProblem(dc, control)) {
        Clipped(what + " " + *problem);
      }
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DeleteObject(font);
  }

  // The page inside the part of the sheet that shows pages.
  void MeasurePage(HWND sheet, HWND page, const std::string& name) {
    HWND tabs = PropSheet_GetTabControl(sheet);
    RECT area = RectIn(sheet, tabs);
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    const RECT r = RectIn(sheet, page);
    SIZE needed{0, 0};
    if (const ui::DialogTemplate* dialog = TemplateOf(page)) {
      // The dialog manager's base units of the page's font (MapDialogRect serves its own
      // process only).
      HFONT font = FontOf(page);
      HDC dc = GetDC(page);
      HGDIOBJ old = SelectObject(dc, font);
      SIZE letters;
      GetTextExtentPoint32W(dc, kLetters, 52, &letters);
      TEXTMETRICW metrics;
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      ReleaseDC(page, dc);
      DeleteObject(font);
      needed = SIZE{MulDiv(dialog->cx, (letters.cx / 26 + 1) / 2, 4),
                    MulDiv(dialog->cy, metrics.tmHeight, 8)};
    }
    if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom ||
        r.right - r.left < needed.cx || r.bottom - r.top < needed.cy) {
      Clipped(name + " is cut by the sheet");
    }
    Measure(page, name);
  }

  int Report() const {
    for (const std::string& line : clipped_) {
      std::printf("clipped: %s\n", line.c_str());
    }
    std::printf("layout: %d controls on %d templates measured, %zu clipped\n", controls_,
                templates_, clipped_.size());
    return clipped_.empty() ? 0 : 1;
  }

 private:
  static const ui::DialogTemplate* TemplateOf(HWND dialog) {
    const std::wstring caption = WindowText(dialog);
    for (const ui::DialogTemplate& item : resources::SkvsetModule().dialogs) {
      if (caption == std::wstring(item.caption.begin(), item.caption.end())) {
        return &item;
      }
    }
    return nullptr;
  }

  // The font the dialog manager made from the template (the tool's handles are its own), or the
  // message font of a message box.
  static HFONT FontOf(HWND dialog) {
    if (const ui::DialogTemplate* item = TemplateOf(dialog)) {
      HDC screen = GetDC(nullptr);
      const int height = -MulDiv(item->pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
      ReleaseDC(nullptr, screen);
      const std::u16string_view face =
          item->font == u"System" ? ui::win32::kDesktopFont : item->font;
      return CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                         PROOF_QUALITY, FF_DONTCARE,
                         std::wstring(face.begin(), face.end()).c_str());
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }

  // Whether `text` drawn with `flags` needs more than `box`.
  static bool Overflows(HDC dc, const std::wstring& text, RECT box, UINT flags) {
    if (text.empty()) {
      return false;
    }
    RECT need{0, 0, box.right - box.left, 0};
    DrawTextW(dc, text.c_str(), -1, &need, flags | DT_CALCRECT);
    return need.right > box.right - box.left || need.bottom > box.bottom - box.top;
  }

  // How the control's own drawing lays its text out (user32's button, static, edit and combo
  // box), or nothing when the text fits.
  static std::optional<std::string> TextProblem(HDC dc, HWND control) {
    const std::wstring kind = ClassName(control);
    const DWORD style = Style(control);
    RECT client;
    GetClientRect(control, &client);
    const std::wstring text = WindowText(control);
    const UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
    if (kind == L"Button") {
      const DWORD type = style & BS_TYPEMASK;
      const UINT lines = (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
      if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
        // The box, then half a digit's width, then the text.
        INT digit = 0;
        GetCharWidthW(dc, L'0', L'0', &digit);
        client.left += 13 + digit / 2;
      } else {
        InflateRect(&client, -2, -2);
      }
      if (Overflows(dc, text, client, lines)) {
        return "cuts \"" + Utf8(text) + "\"";
      }
    } else if (kind == L"Static" && (style & SS_TYPEMASK) <= SS_RIGHT) {
      if (Overflows(dc, text, client, DT_WORDBREAK | DT_EXPANDTABS | prefix)) {
        return "cuts \"" + Utf8(text) + "\"";
      }
    } else if (kind == L"Edit") {
      InflateRect(&client, -1, 0);
      if (Overflows(dc, text, client, DT_SINGLELINE | DT_NOPREFIX)) {
        return "cuts \"" + Utf8(text) + "\"";
      }
    } else if (kind == L"ComboBox") {
      // The chosen entry in the closed field beside its arrow; every entry in the open list,
      // whose scroll bar may show.
      RECT field = client;
      field.right -= GetSystemMetrics(SM_CXVSCROLL);
      InflateRect(&field, -3, -3);
      const RECT open{0, 0,
                      static_cast<LONG>(SendMessageW(control, CB_GETDROPPEDWIDTH, 0, 0)) -
                          GetSystemMetrics(SM_CXVSCROLL) - 6,
                      client.bottom};
      const int chosen = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
      const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring item(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
        SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<size_t>(length < 0 ? 0 : length));
        if (Overflows(dc, item, open, DT_SINGLELINE | DT_NOPREFIX)) {
          return "cuts its entry \"" + Utf8(item) + "\" in the open list";
        }
        if (i == chosen && Overflows(dc, item, field, DT_SINGLELINE | DT_NOPREFIX)) {
          return "cuts its chosen entry \"" + Utf8(item) + "\"";
        }
      }
    }
    return std::nullopt;
  }

  void Clipped(std::string what) { clipped_.push_back(std::move(what)); }

  int controls_ = 0;
  int templates_ = 0;
  std::vector<std::string> clipped_;
};

// The screen under the window, as the user sees it, in a 24-bit BMP.
bool Photograph(HWND window, const std::string& path) {
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const int stride = ((width * 3) + 3) & ~3;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  bool written = false;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
              std::fwrite(bits, static_cast<size_t>(stride * height), 1, out) == 1;
    std::fclose(out);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

// Makes the window the active one, as a person's click would, and waits until it is painted.
void Activate(HWND window) {
  SetForegroundWindow(window);
  for (int i = 0; i < 20 && GetForegroundWindow() != window; ++i) {
    Sleep(20);
  }
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  Sleep(300);
}

// Ends when the process that owns `window` has ended.
void WaitForTheOwnerToEnd(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id)) {
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
}

// skvset.exe beside this program on the state folder `home`, on the real windows.
HANDLE StartTool(const char* home) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring tool(path, length);
  tool = tool.substr(0, tool.find_last_of(L'\\') + 1) + L"skvset.exe";
  SetEnvironmentVariableA("SKVREAD_HOME", home);
  SetEnvironmentVariableA("SKV_FRONTEND", "windows");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::wstring command = L"\"" + tool + L"\"";
  if (!CreateProcessW(tool.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return nullptr;
  }
  CloseHandle(started.hThread);
  return started.hProcess;
}

}  // namespace

int main() {
  const char* folder = std::getenv("SKV_SCREENS_DIR");
  const char* faultyHome = std::getenv("SKV_SCREENS_FAULTY_HOME");
  if (folder == nullptr || faultyHome == nullptr) {
    std::fprintf(stderr,
                 "skvset_screens: SKV_SCREENS_DIR names the folder of the pictures,"
                 " SKV_SCREENS_FAULTY_HOME a state folder whose driver fails\n");
    return 2;
  }
  // The sheet, not the host window of the same title behind it.
  HWND sheet = WaitFor([] { return FindWindowW(L"#32770", kSheetTitle); });
  if (sheet == nullptr) {
    std::fprintf(stderr, "skvset_screens: no sheet of skvset.exe showed\n");
    return 2;
  }
  int failures = 0;
  auto shoot = [&](HWND window, const char* name) {
    Activate(window);
    if (!Photograph(window, std::string(folder) + "\\" + name + ".bmp")) {
      std::fprintf(stderr, "skvset_screens: %s was not written\n", name);
      ++failures;
    }
  };
  Layout layout;
  const char* names[] = {"1-read-codes",
                         "2-code-options",
                         "3-scanner-operation",
                         "4-scanner-operation-2",
                         "5-read-notification",
                         "6-read-keys",
                         "7-others",
                         "8-version"};
  for (int page = 0; page < 8; ++page) {
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
    HWND current = PropSheet_GetCurrentPageHwnd(sheet);
    shoot(sheet, names[page]);
    layout.MeasurePage(sheet, current, names[page]);
  }
  // The calibration dialog, from its button on Others, and closed by its close request.
  SendMessageW(sheet, PSM_SETCURSEL, kOthersPage, 0);
  HWND others = PropSheet_GetCurrentPageHwnd(sheet);
  PostMessageW(GetDlgItem(others, resources::others::kCalibrationButton), BM_CLICK, 0, 0);
  HWND calibration = WaitFor([] { return FindWindowW(nullptr, kCalibrationTitle); });
  if (calibration == nullptr) {
    std::fprintf(stderr, "skvset_screens: the calibration dialog did not open\n");
    return 2;
  }
  shoot(calibration, "10-calibration");
  layout.Measure(calibration, "calibration");
  PostMessageW(calibration, WM_CLOSE, 0, 0);
  WaitFor([&] { return IsWindow(calibration) ? nullptr : sheet; });
  // The sheet's OK asks whether to save; No ends the tool.
  PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  // The box bears the sheet's caption.
  HWND question = WaitFor([&] {
    HWND box = nullptr;
    do {
      box = FindWindowExW(nullptr, box, L"#32770", kSheetTitle);
    } while (box == sheet);
    return box;
  });
  if (question == nullptr) {
    std::fprintf(stderr, "skvset_screens: the save question did not open\n");
    return 2;
  }
  shoot(question, "9-save-question");
  layout.Measure(question, "save question");
  PostMessageW(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
  WaitForTheOwnerToEnd(sheet);
  // The box a failing driver brings at the start.
  HANDLE tool = StartTool(faultyHome);
  HWND failure = WaitFor([] { return FindWindowW(L"#32770", kDriverBoxTitle); });
  if (tool == nullptr || failure == nullptr) {
    std::fprintf(stderr, "skvset_screens: no box of a failing driver showed\n");
    return 2;
  }
  layout.Measure(failure, "load failure");
  PostMessageW(GetDlgItem(failure, IDOK), BM_CLICK, 0, 0);
  WaitForSingleObject(tool, 10000);
  CloseHandle(tool);
  return layout.Report() != 0 || failures != 0 ? 1 : 0;
}
