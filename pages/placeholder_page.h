#pragma once
// The procedure of a page that has only the behaviour every page shares.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

ui::WindowProc MakePlaceholderPage(Session& session);

}  // namespace pages
