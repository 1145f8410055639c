#pragma once
// The Read codes page: one check box per symbology.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

ui::WindowProc MakeReadCodesPage(Session& session);

}  // namespace pages
