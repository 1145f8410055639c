#pragma once
// The Version page (template 109): the tool's name and version, and the driver's and the
// firmware's texts as the driver reports them.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

inline constexpr int kDriverVersionText = 1087;
inline constexpr int kFirmwareVersionText = 1088;

ui::WindowProc MakeVersionPage(Session& session);

}  // namespace pages
