/*
 * Answers a page's messages with the shared handling alone, and with 0 where that yields no value.
 */
#include "pages/placeholder_page.h"

#include "pages/shared_page.h"

namespace pages {

ui::WindowProc MakePlaceholderPage(Session& session) {
  return [&session](ui::Hwnd page, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    return HandleSharedPageMessage(session, page, message).value_or(0);
  };
}

}  // namespace pages
