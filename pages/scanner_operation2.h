#pragma once
// The Scanner operation 2 page: the receiver's gain and the decoder learning function, or a line
// that says there is nothing to set.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

ui::WindowProc MakeScannerOperation2Page(Session& session);

}  // namespace pages
