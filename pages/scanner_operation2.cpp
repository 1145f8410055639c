#include "pages/scanner_operation2.h"

#include <algorithm>

#include "pages/behaviour_page.h"

namespace pages {
namespace {

using scanner_operation2::rows;

// What the driver does not offer is hidden, and the notice shows when that is everything.
void Create(Session& session, ui::Hwnd page) {
  FillOffered(session, page, rows);
  const bool nothing = std::none_of(
      rows.begin(), rows.end(), [&session](const Binding& row) { return IsOffered(session, row); });
  if (nothing) {
    session.ui.ShowControl(page, scanner_operation2::ids::kNothingToSetText, true);
  }
}

}  // namespace

ui::WindowProc MakeScannerOperation2Page(Session& session) {
  return MakeBehaviourPage(session, {.rows = rows, .create = Create});
}

}  // namespace pages
