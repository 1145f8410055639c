#pragma once
// The Scanner operation page: eight lists that close up over the settings the driver does not
// offer, and four numbers with arrows.

#include <cstdint>
#include <string_view>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// What a number box whose text the person changed stores: of its first 7 characters, blanks
// skipped, an optional sign and the digits up to the first non-digit; no digits is 0. There is
// no range check. A box still showing the stored value keeps it.
int32_t NumberFromText(std::u16string_view text);

ui::WindowProc MakeScannerOperationPage(Session& session);

}  // namespace pages
