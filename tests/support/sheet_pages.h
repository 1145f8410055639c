#pragma once
// Pages for the property sheets the tests run.

#include <array>
#include <span>
#include <utility>

#include "platform/ui/ui.h"
#include "resources/resources.h"

namespace test_support {

// The templates of the tool's eight pages in tab order.
inline constexpr std::array<int, 8> kSheetTemplates{
    resources::kReadCodesTemplate,        resources::kCodeOptionsTemplate,
    resources::kScannerOperationTemplate, resources::kScannerOperation2Template,
    resources::kReadNotificationTemplate, resources::kReadKeysTemplate,
    resources::kOthersTemplate,           resources::kVersionTemplate,
};

// The page from template `templateId` of `module`, run by `proc`; nothing else set.
inline ui::PageSpec PageOf(const ui::Module& module, int templateId, ui::WindowProc proc) {
  ui::PageSpec pageSpec{};
  pageSpec.size = 40;  // the record's size on the terminal
  pageSpec.instance = &module;
  pageSpec.templateId = templateId;
  pageSpec.proc = std::move(proc);
  return pageSpec;
}

// Runs a sheet of `pages` without callback or icon until it closes; returns the sheet's result.
inline intptr_t RunSheetOf(ui::Runtime& rt, std::span<const ui::PageSpec> pages) {
  ui::SheetHeader header{};
  header.size = 40;
  header.flags = ui::PSH_PROPSHEETPAGE;
  header.caption = u"sheet";
  header.pageCount = static_cast<uint32_t>(pages.size());
  header.pages = pages.data();
  return rt.PropertySheet(header);
}

}  // namespace test_support
