// What a person at the running skvset.exe has before them, read from another process on the same
// Wine desktop for tests/win32/live_session_test.sh: the sheet's page, the active window, the
// focused control, the mouse capture, every visible window of the tool (topmost first, with its
// place on the screen) and the visible controls of the active window. One item per line, in UTF-8:
//
//   page 1
//   active "#32770" "スキャナ設定ツール" 0,0,391,341
//   focus "Button" 1047 "読取有効" shown checked=1
//   capture none
//   window "ComboLBox" "" 100,101,290,142
//   control 1003 "ComboBox" "" 100,80,240,100 sel=0
//
// Line breaks in a text are written \n and \r, a quote \" and a backslash \\.
// Rectangles are left,top,right,bottom in the desktop's pixels. A check box or button ends its line
// with checked=N, a list with sel=N (-1: none), an edit field with sel=FROM,TO. Without the tool it
// prints "no tool" and ends with status 1.
#include <cstdio>
#include <string>

#include "tests/win32/window_texts.h"

namespace {

constexpr wchar_t kSheetTitle[] = L"スキャナ設定ツール";

// A window's text on one line: line breaks, quotes and backslashes escaped.
std::string Text(HWND hwnd) {
  std::string escaped;
  for (char c : test_support::Utf8(test_support::WindowText(hwnd))) {
    switch (c) {
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '"':
      case '\\':
        escaped += '\\';
        escaped += c;
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string ClassName(HWND hwnd) { return test_support::Utf8(test_support::ClassName(hwnd)); }

std::string Place(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// "CLASS" "TEXT", as every line gives a window.
std::string Named(HWND hwnd) { return "\"" + ClassName(hwnd) + "\" \"" + Text(hwnd) + "\""; }

// A message to the tool that a busy tool leaves unanswered: 0 after a second, so that the probe
// itself never hangs.
LRESULT Ask(HWND hwnd, UINT message) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(hwnd, message, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) == 0) {
    return 0;
  }
  return static_cast<LRESULT>(answer);
}

// What a control holds, as the keys change it: a check box's or button's check state, a list's
// selected entry, an edit field's selection (from its first to past its last character).
std::string Holds(HWND hwnd) {
  const std::string kind = ClassName(hwnd);
  if (kind == "Button") {
    return " checked=" + std::to_string(Ask(hwnd, BM_GETCHECK));
  }
  if (kind == "ComboBox") {
    return " sel=" + std::to_string(static_cast<int>(Ask(hwnd, CB_GETCURSEL)));
  }
  if (kind == "Edit") {
    const auto selection = static_cast<DWORD>(Ask(hwnd, EM_GETSEL));
    return " sel=" + std::to_string(LOWORD(selection)) + "," + std::to_string(HIWORD(selection));
  }
  return "";
}

DWORD ProcessOf(HWND hwnd) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  return process;
}

BOOL CALLBACK PrintWindowOfTool(HWND hwnd, LPARAM process) {
  if (IsWindowVisible(hwnd) && ProcessOf(hwnd) == static_cast<DWORD>(process)) {
    std::printf("window %s %s\n", Named(hwnd).c_str(), Place(hwnd).c_str());
  }
  return TRUE;
}

BOOL CALLBACK PrintControl(HWND hwnd, LPARAM) {
  if (IsWindowVisible(hwnd) && ClassName(hwnd) != "#32770") {
    std::printf("control %d %s %s%s\n", GetDlgCtrlID(hwnd), Named(hwnd).c_str(),
                Place(hwnd).c_str(), Holds(hwnd).c_str());
  }
  return TRUE;
}

}  // namespace

int main() {
  // The sheet, else the host window of the same title (before the sheet and after it).
  HWND tool = FindWindowW(L"#32770", kSheetTitle);
  const bool sheet = tool != nullptr;
  if (!sheet) {
    tool = FindWindowW(nullptr, kSheetTitle);
  }
  if (tool == nullptr) {
    std::printf("no tool\n");
    return 1;
  }
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(tool, nullptr), &thread)) {
    std::printf("no thread\n");
    return 1;
  }
  if (HWND tabs = sheet ? reinterpret_cast<HWND>(Ask(tool, PSM_GETTABCONTROL)) : nullptr) {
    std::printf("page %d\n", static_cast<int>(Ask(tabs, TCM_GETCURSEL)));
  }
  if (thread.hwndActive != nullptr) {
    std::printf("active %s %s\n", Named(thread.hwndActive).c_str(),
                Place(thread.hwndActive).c_str());
  }
  if (thread.hwndFocus != nullptr) {
    std::printf("focus \"%s\" %d \"%s\" %s%s\n", ClassName(thread.hwndFocus).c_str(),
                GetDlgCtrlID(thread.hwndFocus), Text(thread.hwndFocus).c_str(),
                IsWindowVisible(thread.hwndFocus) ? "shown" : "hidden",
                Holds(thread.hwndFocus).c_str());
  } else {
    std::printf("focus none\n");
  }
  if (thread.hwndCapture != nullptr) {
    std::printf("capture %s\n", Named(thread.hwndCapture).c_str());
  } else {
    std::printf("capture none\n");
  }
  EnumWindows(PrintWindowOfTool, static_cast<LPARAM>(ProcessOf(tool)));
  if (thread.hwndActive != nullptr) {
    EnumChildWindows(thread.hwndActive, PrintControl, 0);
  }
  return 0;
}
