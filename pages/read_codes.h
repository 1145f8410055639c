#pragma once
// The Read codes page: one check box per symbology, IDs 1013 + SymbologyId.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

inline constexpr int kFirstReadCodeBox = 1013;

ui::WindowProc MakeReadCodesPage(Session& session);

}  // namespace pages
