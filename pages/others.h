#pragma once
// The Others page: the swing-angle calibration, Restore defaults and the driver log.

#include <string>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// The terminal's EEPROM library, in the platform's library folder, and the function the page
// probes it with.
inline constexpr char16_t kEepromLibrary[] = u"eeprom.dll";
inline constexpr char kEepromRead[] = "E2pRead";

// The page, probing for the EEPROM library in the platform's library folder.
ui::WindowProc MakeOthersPage(Session& session);
// The same with the library looked for in `libraryFolder`.
ui::WindowProc MakeOthersPage(Session& session, std::string libraryFolder);

}  // namespace pages
