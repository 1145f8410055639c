/*
 * Wraps a page's own procedure so that WM_ACTIVATE is answered here and does not reach it; other
 * messages pass through unchanged.
 */
#include "pages/shared_page.h"

#include <functional>
#include <utility>

#include "platform/shell/shell.h"

namespace pages {

ui::WindowProc MakePage(Session& session, ui::WindowProc own) {
  return [&session, own = std::move(own)](ui::Hwnd page, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam) -> intptr_t {
    if (message == ui::WM_ACTIVATE) {
      shell::SHFullScreen(session.ui, session.ui.GetParent(page), shell::SHFS_HIDESTARTICON);
      return 0;
    }
    return own(page, message, wParam, lParam);
  };
}

ui::WindowProc MakePage(Session& session, const PageEvents<Session>& events) {
  // The reference wrapper makes handlers work on the caller's session, which must outlive the
  // procedure.
  return MakePage(session, std::ref(session), events);
}

// Valid only for WM_NOTIFY, whose lParam points to the header; HandlerOf checks the message first.
int32_t NotifyCode(intptr_t lParam) {
  return reinterpret_cast<const ui::NotifyHeader*>(lParam)->code;
}

}  // namespace pages
