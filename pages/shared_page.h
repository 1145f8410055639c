#pragma once
// What every page of the sheet does alike.

#include <cstdint>
#include <optional>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// Hides the Start icon again whenever the page sees WM_ACTIVATE; the message stays unhandled.
void OnPageActivate(Session& session, ui::Hwnd page);

// The shared answer to `message`, or nullopt when the page must handle it itself.
std::optional<intptr_t> HandleSharedPageMessage(Session& session, ui::Hwnd page, uint32_t message);

// The notification code of a WM_NOTIFY's header.
int32_t NotifyCode(intptr_t lParam);

}  // namespace pages
