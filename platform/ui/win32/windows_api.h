#pragma once
// The platform's headers, after the runtime's own: the runtime's constants bear the platform's
// names, which from here on are the platform's macros with the same values. The macros that
// would rename the runtime's functions are taken back.

#include "platform/ui/ui.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#undef CreateWindow
#undef DefWindowProc
#undef DialogBox
#undef FindWindow
#undef LoadString
#undef MessageBox
#undef PropertySheet
