#pragma once
// The Read keys page: one check box per hardware key that can start a read.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

ui::WindowProc MakeReadKeysPage(Session& session);

}  // namespace pages
