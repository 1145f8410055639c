#pragma once
// Sheets of the tool's pages on one session, begun as the tool begins its sheet (for tests that
// link the pages).

#include <cstdint>
#include <span>
#include <utility>

#include "pages/apply_step.h"
#include "pages/session.h"
#include "pages/shared_page.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "tests/support/sheet_pages.h"

namespace test_support {

// A page with only the behaviour every page shares: one to leave the page under test for.
inline ui::WindowProc SharedBehaviourPage(pages::Session& session) {
  return pages::MakePage(session,
                         [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
}

// Runs a sheet of `specs` until it closes, with nobody asked to save yet; returns its result.
inline intptr_t RunSessionSheet(pages::Session& session, std::span<const ui::PageSpec> specs) {
  session.apply.saveState = pages::SaveState::NotAsked;
  return RunSheetOf(session.ui, specs);
}

// The same with `page` from template `templateId` (index 0) and a page with the shared behaviour
// only from `otherTemplateId` (index 1).
inline intptr_t RunBesideSharedPage(pages::Session& session, int templateId, ui::WindowProc page,
                                    int otherTemplateId = resources::kCodeOptionsTemplate) {
  const ui::PageSpec specs[2] = {
      PageOf(session.instance, templateId, std::move(page)),
      PageOf(session.instance, otherTemplateId, SharedBehaviourPage(session))};
  return RunSessionSheet(session, specs);
}

}  // namespace test_support
