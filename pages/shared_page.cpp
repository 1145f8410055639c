#include "pages/shared_page.h"

#include "platform/shell/shell.h"

namespace pages {

void OnPageActivate(Session& session, ui::Hwnd page) {
  shell::SHFullScreen(session.ui, session.ui.GetParent(page), shell::SHFS_HIDESTARTICON);
}

std::optional<intptr_t> HandleSharedPageMessage(Session& session, ui::Hwnd page, uint32_t message) {
  if (message == ui::WM_ACTIVATE) {
    OnPageActivate(session, page);
    return 0;
  }
  return std::nullopt;
}

int32_t NotifyCode(intptr_t lParam) {
  return reinterpret_cast<const ui::NotifyHeader*>(lParam)->code;
}

}  // namespace pages
