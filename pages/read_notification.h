#pragma once
// The Read notification page: how the terminal announces a read, by LED, buzzer and vibrator.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

ui::WindowProc MakeReadNotificationPage(Session& session);

}  // namespace pages
