#include "pages/version.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "pages/shared_page.h"
#include "resources/resources.h"
#include "settings/records.h"

namespace pages {
namespace {

// A text of the driver's record up to its first NUL; a driver that leaves none gets its whole
// slot and no more.
template <size_t N>
std::u16string_view SlotText(const char16_t (&slot)[N]) {
  const char16_t* end = std::find(std::begin(slot), std::end(slot), u'\0');
  return {slot, static_cast<size_t>(end - slot)};
}

// Asked once, when the page is created; a driver that does not answer leaves the template's
// texts.
void ShowVersions(Session& session, ui::Hwnd page) {
  settings::ScannerInfo info{};
  if (session.driver.SKVGetScannerInfo(info) != 0) {
    return;
  }
  session.ui.SetText(page, resources::version::kDriverVersionText, SlotText(info.driverVersion));
  session.ui.SetText(page, resources::version::kFirmwareVersionText,
                     SlotText(info.firmwareVersion));
}

}  // namespace

ui::WindowProc MakeVersionPage(Session& session) {
  return MakePage(session,
                  [&session](ui::Hwnd page, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
                    if (message == ui::WM_INITDIALOG) {
                      ShowVersions(session, page);
                      return 1;
                    }
                    return 0;  // notifications included: this page takes no part in them
                  });
}

}  // namespace pages
