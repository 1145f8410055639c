#pragma once
// The Others page (template 108): the swing-angle calibration, Restore defaults and the driver
// log.

#include <string>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

inline constexpr int kCalibrationButton = 1047;
inline constexpr int kRestoreDefaultsButton = 1046;
inline constexpr int kDriverLogButton = 1073;

// The page, probing for the EEPROM library in the platform's library folder.
ui::WindowProc MakeOthersPage(Session& session);
// The same with the library looked for in `libraryFolder`.
ui::WindowProc MakeOthersPage(Session& session, std::string libraryFolder);

}  // namespace pages
