/*
 * Asks the driver for its capabilities, turns a constant table of templates and factories into
 * page specs, and hands these with a callback to the property sheet. The order matters:
 * capabilities are filled before a page procedure is made, and the save state is reset before the
 * sheet starts, because the pages share one session. The sheet header only points at the specs and
 * the caption, so both have to stay in place while the sheet runs.
 */
#include "app/run_sheet.h"

#include <cstring>

#include "pages/apply_step.h"
#include "pages/code_options.h"
#include "pages/others.h"
#include "pages/read_codes.h"
#include "pages/read_keys.h"
#include "pages/read_notification.h"
#include "pages/scanner_operation.h"
#include "pages/scanner_operation2.h"
#include "pages/version.h"
#include "resources/resources.h"
#include "settings/capabilities.h"

namespace app {
namespace {

// One tab: its dialog template and the factory that binds its window procedure to the session. The
// position in the table is the page index, so the first entry is the page that opens.
struct SheetPage {
  int templateId;
  ui::WindowProc (*make)(pages::Session&);
};

// Tab order: Read codes before Code options, Others before Version.
constexpr std::array<SheetPage, kPageCount> sheetPages{{
    {resources::kReadCodesTemplate, pages::MakeReadCodesPage},
    {resources::kCodeOptionsTemplate, pages::MakeCodeOptionsPage},
    {resources::kScannerOperationTemplate, pages::MakeScannerOperationPage},
    {resources::kScannerOperation2Template, pages::MakeScannerOperation2Page},
    {resources::kReadNotificationTemplate, pages::MakeReadNotificationPage},
    {resources::kReadKeysTemplate, pages::MakeReadKeysPage},
    {resources::kOthersTemplate, pages::MakeOthersPage},
    {resources::kVersionTemplate, pages::MakeVersionPage},
}};

}  // namespace

PageTable MakePageTable(pages::Session& session) {
  PageTable table{};
  for (int i = 0; i < kPageCount; ++i) {
    ui::PageSpec& pageSpec = table[i];
    pageSpec.size = kPageSpecSize;
    pageSpec.flags = 0;
    pageSpec.instance = &session.instance;
    pageSpec.templateId = sheetPages[i].templateId;
    pageSpec.proc = sheetPages[i].make(session);
  }
  return table;
}

intptr_t SheetCallback(ui::Hwnd, uint32_t message, intptr_t param) {
  if (message == ui::PSCB_PRECREATE) {
    // The template's style field need not be aligned: clear the pop-up bit byte by byte.
    auto* style = reinterpret_cast<unsigned char*>(param);
    // The bytes are joined lowest first and written back in the same order. A style of 0x90C800C4
    // lies as C4 00 C8 90; without the pop-up bit 0x80000000 it is 0x10C800C4, so only the last
    // byte changes, from 90 to 10.
    const uint32_t value = static_cast<uint32_t>(style[0]) | static_cast<uint32_t>(style[1]) << 8 |
                           static_cast<uint32_t>(style[2]) << 16 |
                           static_cast<uint32_t>(style[3]) << 24;
    const uint32_t cleared = value & ~ui::WS_POPUP;
    for (int i = 0; i < 4; ++i) {
      style[i] = static_cast<unsigned char>(cleared >> (8 * i));
    }
    return 0;
  }
  if (message == ui::PSCB_GETVERSION) {
    return kSheetVersion;
  }
  return 0;
}

int RunSheet(pages::Session& session) {
  // Failure leaves before the title, the save state or a page is touched.
  if (!settings::DiscoverCapabilities(session.driver, session.capabilities)) {
    session.ui.MessageBox(ui::kNoWindow, kLoadFailed, pages::kDriverCaption, ui::MB_ICONHAND);
    return 1;
  }
  session.instance.LoadString(resources::kTitleString, session.title.text,
                              pages::TitleBuffer::kSize);
  const PageTable table = MakePageTable(session);
  // The host window ends the program on WM_CANCELMODE while this says QuestionOpen, so it has to
  // start from NotAsked.
  session.apply.saveState = pages::SaveState::NotAsked;
  ui::SheetHeader header{};
  header.size = kSheetHeaderSize;
  header.flags = kSheetFlags;
  header.parent = ui::kNoWindow;
  header.instance = &session.instance;
  header.iconId = resources::kAppIcon;
  header.caption = session.title.text;
  header.pageCount = kPageCount;
  header.startPage = 0;
  header.pages = table.data();
  header.callback = SheetCallback;
  session.ui.PropertySheet(header);
  return 0;
}

}  // namespace app
