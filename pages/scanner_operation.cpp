#include "pages/scanner_operation.h"

#include "pages/behaviour_page.h"

namespace pages {
namespace {

using scanner_operation::lists;
using scanner_operation::numbers;
using scanner_operation::rows;

constexpr ui::Point kOffPage{-1, -1};

// The offered lists take the template's slots from the top in row order; the others leave the
// page.
void CloseUp(Session& session, ui::Hwnd page) {
  std::array<ui::Point, lists.size()> slots{};
  for (size_t r = 0; r < slots.size(); ++r) {
    slots[r] = session.ui.ControlTopLeft(page, lists[r].id);
  }
  size_t next = 0;
  for (const Binding& row : lists) {
    session.ui.MoveControl(page, row.id, IsOffered(session, row) ? slots[next++] : kOffPage);
  }
}

// The lists are laid out once; the numbers hide on activation only.
void Create(Session& session, ui::Hwnd page) {
  CloseUp(session, page);
  FillOffered(session, page, lists);
  Fill(session, page, numbers);
  Display(session, page, rows);
}

}  // namespace

ui::WindowProc MakeScannerOperationPage(Session& session) {
  return MakeBehaviourPage(session, {.rows = rows, .create = Create});
}

}  // namespace pages
