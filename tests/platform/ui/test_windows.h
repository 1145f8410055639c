#pragma once
// Small templates and a message recorder shared by the runtime's tests.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "tests/support/window_messages.h"

namespace ui_test {

using namespace ui;

inline constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
inline constexpr uint32_t kHidden = WS_CHILD | WS_TABSTOP;

inline constexpr int kCheck = 10;
inline constexpr int kButton = 11;
inline constexpr int kList = 12;
inline constexpr int kEdit = 13;
inline constexpr int kSpin = 14;
inline constexpr int kLabel = 15;
inline constexpr int kHiddenCheck = 16;

inline constexpr std::array<ControlTemplate, 8> kDialogControls{{
    {kCheck, ControlKind::Check, u"Enable", 3, 9, 43, 10, kShown | BS_AUTOCHECKBOX},
    {kButton, ControlKind::Button, u"Go", 14, 13, 105, 34, kShown},
    {kList, ControlKind::List, u"", 49, 7, 81, 42, kShown | CBS_DROPDOWNLIST | WS_VSCROLL},
    {kEdit, ControlKind::Edit, u"ignored", 10, 40, 30, 12, kShown | ES_AUTOHSCROLL},
    {kSpin, ControlKind::UpDown, u"", 40, 40, 10, 12, kShown | UDS_SETBUDDYINT | UDS_AUTOBUDDY},
    {kLabel, ControlKind::Static, u"Hello", 10, 60, 100, 10, kShown},
    {kHiddenCheck, ControlKind::Check, u"Hidden", 10, 80, 40, 10, kHidden | BS_AUTOCHECKBOX},
    {kNoControlId, ControlKind::Static, u"heading", 10, 100, 40, 10, kShown},
}};

inline constexpr int kDialogId = 200;
inline constexpr int kPageIds[] = {300, 301, 302};
inline constexpr int kPageButton = 21;

inline constexpr std::array<ControlTemplate, 1> kPageControls{{
    {kPageButton, ControlKind::Button, u"Act", 14, 13, 105, 34, kShown},
}};

inline constexpr uint32_t kPageStyle = WS_POPUP | WS_CAPTION | DS_SETFONT;

inline constexpr std::array<DialogTemplate, 4> kDialogs{{
    {kDialogId, u"Dialog", 135, 156, kPageStyle, 0, u"System", 9, kDialogControls},
    {300, u"P0", 132, 140, kPageStyle, 0, u"System", 9, kPageControls},
    {301, u"P1", 132, 140, kPageStyle, 0, u"System", 9, kPageControls},
    {302, u"P2", 132, 140, kPageStyle, 0, u"System", 9, kPageControls},
}};

inline constexpr std::array<StringResource, 2> kStrings{{
    {1, u"Title"},
    {2, u""},
}};

inline const Module kModule{kDialogs, kStrings, {}};

using test_support::Describe;

// A window is promised the messages the runtime sends it, in order. The platform's windows get
// the system's own besides (creation's sizing, focus, activation of a plain window or dialog),
// which the stand-in does not send and no window here answers: on Windows the log leaves them out.
inline void Record(std::vector<std::string>& log, uint32_t message, uintptr_t wParam,
                   intptr_t lParam) {
#ifdef _WIN32
  // WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATEAPP, WM_CANCELMODE (a message box opening over it),
  // WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCCREATE, WM_NCCALCSIZE,
  // WM_NCACTIVATE, WM_IME_SETCONTEXT.
  constexpr std::array<uint32_t, 11> kSystemsOwn{0x06, 0x08, 0x1C, 0x1F, 0x24, 0x46,
                                                 0x47, 0x81, 0x83, 0x86, 0x281};
  if (std::ranges::find(kSystemsOwn, message) != kSystemsOwn.end()) {
    return;
  }
#endif
  log.push_back(Describe(message, wParam, lParam));
}

}  // namespace ui_test
