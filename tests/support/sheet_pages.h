#pragma once
// Pages for the property sheets the tests run.

#include <utility>

#include "platform/ui/ui.h"

namespace test_support {

// The page from template `templateId` of `module`, run by `proc`; nothing else set.
inline ui::PageSpec PageOf(const ui::Module& module, int templateId, ui::WindowProc proc) {
  ui::PageSpec pageSpec{};
  pageSpec.size = 40;  // the record's size on the terminal
  pageSpec.instance = &module;
  pageSpec.templateId = templateId;
  pageSpec.proc = std::move(proc);
  return pageSpec;
}

}  // namespace test_support
