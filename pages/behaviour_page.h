#pragma once
// What the four scanner-behaviour pages share: one answer to the sheet's events, run over each
// page's rows of bound controls, with the page's own steps where its rows do not say it all.

#include <span>

#include "pages/binding.h"
#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// A step the page takes itself instead of the rows' usual one.
using PageStep = void (*)(Session&, ui::Hwnd page);

struct BehaviourSteps {
  std::span<const Binding> rows;
  PageStep create = nullptr;    // once; usually: fill every row, then as on activation
  PageStep readBack = nullptr;  // on leaving and before a save; usually: read the rows back
};

// Creation, activation and leaving clear the restore-defaults guard; the apply runs the apply
// step with the read-back as its only hook. Activation shows the rows and hides what the driver
// does not offer. Leaving and cancelling are always allowed.
ui::WindowProc MakeBehaviourPage(Session& session, BehaviourSteps steps);

}  // namespace pages
