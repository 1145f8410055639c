#pragma once
// Window procedures' messages as "name code" lines, for tests that compare what a procedure saw
// in one go.

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

namespace test_support {

// The messages that input and the property sheet's protocol send; "" for any other.
inline std::string DescribeInput(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case ui::WM_INITDIALOG:
      return "WM_INITDIALOG";
    case ui::WM_KEYDOWN:
      return "WM_KEYDOWN " + std::to_string(wParam);
    case ui::WM_KEYUP:
      return "WM_KEYUP " + std::to_string(wParam);
    case ui::WM_COMMAND:
      return "WM_COMMAND " + std::to_string(ui::LowWord(wParam)) + " " +
             std::to_string(ui::HighWord(wParam));
    case ui::WM_VSCROLL:
      return "WM_VSCROLL " + std::to_string(ui::LowWord(wParam)) + " " +
             std::to_string(ui::HighWord(wParam)) + " " + std::to_string(lParam);
    case ui::WM_NOTIFY:
      switch (reinterpret_cast<const ui::NotifyHeader*>(lParam)->code) {
        case ui::PSN_SETACTIVE:
          return "PSN_SETACTIVE";
        case ui::PSN_KILLACTIVE:
          return "PSN_KILLACTIVE";
        case ui::PSN_APPLY:
          return "PSN_APPLY";
        case ui::PSN_QUERYCANCEL:
          return "PSN_QUERYCANCEL";
        default:
          return "";
      }
    default:
      return "";
  }
}

// Every message, the window's life (activation, closing, destruction) included.
inline std::string Describe(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case ui::WM_ACTIVATE:
      return wParam == ui::WA_ACTIVE ? "WM_ACTIVATE active" : "WM_ACTIVATE inactive";
    case ui::WM_DESTROY:
      return "WM_DESTROY";
    case ui::WM_CLOSE:
      return "WM_CLOSE";
    default:
      break;
  }
  if (std::string text = DescribeInput(message, wParam, lParam); !text.empty()) {
    return text;
  }
  return message == ui::WM_NOTIFY ? "WM_NOTIFY ?" : "message " + std::to_string(message);
}

}  // namespace test_support
