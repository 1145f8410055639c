#pragma once
// What every page of the sheet does alike.

#include <cstdint>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// A page's procedure: first what every page answers alike, then `own` for every other message.
// Every page hides the Start icon again whenever it sees WM_ACTIVATE, which stays unhandled.
ui::WindowProc MakePage(Session& session, ui::WindowProc own);

// The notification code of a WM_NOTIFY's header.
int32_t NotifyCode(intptr_t lParam);

}  // namespace pages
