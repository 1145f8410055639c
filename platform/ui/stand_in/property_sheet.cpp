/*
 * Runs a property sheet as a modal window: checks the caller's header and page records, opens the
 * sheet, shows the start page and blocks until the sheet ends. Pages are created when first shown
 * and are reached through the SheetData held by the sheet's window. Leaving a page, applying and
 * cancelling ask the page procedures through Notify, and the answer decides whether to go on.
 * Because such a procedure may end or erase windows, handles are looked up again after one has
 * run.
 */
#include <array>

#include "platform/ui/stand_in/runtime_impl.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

constexpr uint32_t kSheetRecordSize = 40;
constexpr uint32_t kPageRecordSize = 40;
// The sheet's own template as the platform hands it to the pre-create callback: a pop-up with
// a caption, a font and a modal frame.
constexpr uint32_t kSheetTemplateStyle = WS_POPUP | WS_CAPTION | DS_SETFONT | 0x00C8;
constexpr Rect kMaximised{0, 0, 240, 294};

// Works byte by byte, so neither alignment nor the host's byte order matters: 0x12345678 is stored
// as 78 56 34 12.
void StoreLittleEndian(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

uint32_t LoadLittleEndian(const unsigned char* bytes) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    // Without the cast the byte would be promoted to int, and a top byte of 0x80 or more would be
    // shifted into the sign bit.
    value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  }
  return value;
}

// Runs the pre-create callback on a copy of the sheet's template laid deliberately at an odd
// address, since the platform does not promise alignment; returns the style it leaves.
uint32_t PreCreate(const SheetCallback& callback, int pageCount) {
  alignas(4) std::array<unsigned char, 1 + 18> storage{};
  unsigned char* bytes = storage.data() + 1;
  StoreLittleEndian(bytes, kSheetTemplateStyle);     // style
  StoreLittleEndian(bytes + 4, 0);                   // extended style
  bytes[8] = static_cast<unsigned char>(pageCount);  // item count, low byte
  callback(kNoWindow, PSCB_PRECREATE, reinterpret_cast<intptr_t>(bytes));
  // Of the callback's changes just the style is kept, and the buffer dies here, so a callback must
  // not hold on to its address.
  return LoadLittleEndian(bytes);
}

}  // namespace

Hwnd Runtime::Impl::CreatePage(Hwnd sheet, int index) {
  Window* sheetWindow = Find(sheet);
  const DialogTemplate& dialog = *sheetWindow->sheet->templates[static_cast<size_t>(index)];
  Window& page = New(WindowKind::Page);
  page.title = dialog.caption;
  page.style = dialog.style;
  page.owner = sheet;
  page.proc = std::make_shared<const WindowProc>(
      sheetWindow->sheet->specs[static_cast<size_t>(index)].proc);
  BuildControls(page, dialog);
  Hwnd hwnd = page.hwnd;
  // Recorded before WM_INITDIALOG runs, so that the page can already be found through its sheet.
  sheetWindow->sheet->pages[static_cast<size_t>(index)] = hwnd;
  Touch(*sheetWindow);
  const PageSpec* pageSpec = &sheetWindow->sheet->specs[static_cast<size_t>(index)];
  CallProc(hwnd, WM_INITDIALOG, 0, reinterpret_cast<intptr_t>(pageSpec));
  return hwnd;
}

void Runtime::Impl::ShowPage(Hwnd sheet, int index) {
  Window* sheetWindow = Find(sheet);
  if (sheetWindow == nullptr) {
    return;
  }
  Hwnd page = sheetWindow->sheet->pages[static_cast<size_t>(index)];
  if (page == kNoWindow) {
    page = CreatePage(sheet, index);
  }
  // Creating the page ran its WM_INITDIALOG handler, so the pointers are fetched afresh and either
  // window may be gone.
  sheetWindow = Find(sheet);
  Window* pageWindow = Find(page);
  if (sheetWindow == nullptr || pageWindow == nullptr) {
    return;
  }
  sheetWindow->sheet->current = index;
  pageWindow->visible = true;
  Touch(*sheetWindow);
  Touch(*pageWindow);
  Notify(page, PSN_SETACTIVE);
}

bool Runtime::Impl::ChangePage(Hwnd sheet, int index) {
  Window* sheetWindow = Find(sheet);
  SheetData& data = *sheetWindow->sheet;
  if (index == data.current) {
    return true;
  }
  Hwnd leaving = data.pages[static_cast<size_t>(data.current)];
  // A nonzero answer keeps the page: nothing has been changed yet, so there is nothing to undo.
  if (Notify(leaving, PSN_KILLACTIVE) != 0) {
    return false;
  }
  sheetWindow = Find(sheet);
  if (sheetWindow == nullptr || sheetWindow->ended) {
    return false;
  }
  if (Window* page = Find(leaving)) {
    page->visible = false;
    Touch(*page);
  }
  ShowPage(sheet, index);
  return true;
}

// Asks the created pages in index order and skips those not shown so far. A refusal stops the
// round and leaves the sheet open, but pages asked earlier have already applied: if the third
// refuses, the first two are not rolled back.
bool Runtime::Impl::ApplyAll(Hwnd sheet) {
  size_t count = Find(sheet)->sheet->pages.size();
  for (size_t i = 0; i < count; ++i) {
    Window* sheetWindow = Find(sheet);
    if (sheetWindow == nullptr || sheetWindow->ended) {
      return false;
    }
    Hwnd page = sheetWindow->sheet->pages[i];
    if (page == kNoWindow) {
      continue;
    }
    if (Notify(page, PSN_APPLY) == PSNRET_INVALID_NOCHANGEPAGE) {
      return false;
    }
  }
  EndModal(sheet, 1);
  return true;
}

void Runtime::Impl::QueryCancel(Hwnd sheet) {
  Window* sheetWindow = Find(sheet);
  if (sheetWindow == nullptr || sheetWindow->ended) {
    return;
  }
  Hwnd page = sheetWindow->sheet->pages[static_cast<size_t>(sheetWindow->sheet->current)];
  // Just the current page is asked; a nonzero answer keeps the sheet open.
  if (Notify(page, PSN_QUERYCANCEL) == 0) {
    EndModal(sheet, 0);
  }
}

intptr_t Runtime::PropertySheet(const SheetHeader& header) {
  if (header.size != kSheetRecordSize || (header.flags & PSH_PROPSHEETPAGE) == 0 ||
      header.pages == nullptr || header.pageCount == 0 || header.startPage >= header.pageCount) {
    return -1;
  }
  auto data = std::make_unique<SheetData>();
  for (uint32_t i = 0; i < header.pageCount; ++i) {
    const PageSpec& pageSpec = header.pages[i];
    const Module* instance = pageSpec.instance != nullptr ? pageSpec.instance : &impl_->module;
    const DialogTemplate* dialog = instance->FindDialog(pageSpec.templateId);
    // Checked for the whole list before a window is made, so a bad record returns -1 with nothing
    // to clean up.
    if (pageSpec.size != kPageRecordSize || dialog == nullptr) {
      return -1;
    }
    data->specs.push_back(pageSpec);
    data->templates.push_back(dialog);
  }
  data->pages.assign(header.pageCount, kNoWindow);

  bool useCallback = (header.flags & PSH_USECALLBACK) != 0 && header.callback;
  uint32_t style = kSheetTemplateStyle;
  if (useCallback) {
    style = PreCreate(header.callback, static_cast<int>(header.pageCount));
  }

  Window& sheetWindow = impl_->New(WindowKind::Sheet);
  sheetWindow.title = header.caption != nullptr ? std::u16string(header.caption) : u"";
  sheetWindow.style = style;
  sheetWindow.owner = header.parent;
  sheetWindow.visible = true;
  sheetWindow.rect = (header.flags & PSH_MAXIMIZE) != 0 ? kMaximised : Rect{0, 0, 0, 0};
  sheetWindow.iconId = (header.flags & PSH_USEICONID) != 0 ? header.iconId : 0;
  sheetWindow.sheet = std::move(data);
  Hwnd sheet = sheetWindow.hwnd;
  impl_->Register(sheetWindow);
  if (useCallback) {
    intptr_t version = header.callback(sheet, PSCB_GETVERSION, 0);
    Window& window = *impl_->Find(sheet);
    window.sheet->version = version;
    impl_->Touch(window);
  }

  impl_->OpenModal(*impl_->Find(sheet));
  impl_->foreground = sheet;
  // The page must be showing before ActivateCoveredSheet, which sends WM_ACTIVATE to the current
  // page; for sheets OpenModal leaves that to this function.
  impl_->ShowPage(sheet, static_cast<int>(header.startPage));
  impl_->ActivateCoveredSheet(sheet, WA_ACTIVE);
  impl_->RunModal(sheet, 0);

  Window* ended = impl_->Find(sheet);
  intptr_t result = ended->result;
  std::vector<Hwnd> pages = ended->sheet->pages;
  impl_->CloseModal(sheet);
  for (Hwnd page : pages) {
    if (page != kNoWindow) {
      impl_->CallProc(page, WM_DESTROY, 0, 0);
      impl_->Erase(page);
    }
  }
  // Erased last, so that pages handling WM_DESTROY can still find their sheet.
  impl_->Erase(sheet);
  return result;
}

}  // namespace ui
