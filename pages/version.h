#pragma once
// The Version page: the tool's name and version, and the driver's and the firmware's texts as the
// driver reports them.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

ui::WindowProc MakeVersionPage(Session& session);

}  // namespace pages
