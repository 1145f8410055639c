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
Answer ShowVersions(Session& session, ui::Hwnd page) {
  settings::ScannerInfo info{};
  if (session.driver.SKVGetScannerInfo(info) == 0) {
    session.ui.SetText(page, resources::version::kDriverVersionText, SlotText(info.driverVersion));
    session.ui.SetText(page, resources::version::kFirmwareVersionText,
                       SlotText(info.firmwareVersion));
  }
  return Answer::Handled;
}

// The page takes no part in the sheet's notifications.
constexpr PageEvents<Session> events{.create = ShowVersions};

}  // namespace

ui::WindowProc MakeVersionPage(Session& session) { return MakePage(session, events); }

}  // namespace pages
