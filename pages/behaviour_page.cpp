/*
 * Turns a set of bound rows into a window procedure that answers the sheet's events.
 * MakeBehaviourPage pairs the session with the page's steps, and the handlers in the event table
 * work on that pair. Values go from the settings record to the controls on creation and
 * activation, and back on leaving and before a save.
 */
#include "pages/behaviour_page.h"

#include "pages/apply_step.h"
#include "pages/shared_page.h"

namespace pages {
namespace {

struct BehaviourPage {
  Session& session;
  BehaviourSteps steps;
};

// What the driver does not offer was hidden at creation or is hidden now; hiding it again
// changes nothing.
void Activated(BehaviourPage& self, ui::Hwnd page) {
  Display(self.session, page, self.steps.rows);
  HideUnoffered(self.session, page, self.steps.rows);
}

void ReadPageBack(BehaviourPage& self, ui::Hwnd page) {
  if (self.steps.readBack != nullptr) {
    self.steps.readBack(self.session, page);
    return;
  }
  ReadBack(self.session, page, self.steps.rows);
}

Answer Create(BehaviourPage& self, ui::Hwnd page) {
  self.session.apply.defaultsJustRestored = 0;
  // A custom create step replaces both the filling and the first display, so it has to do both
  // itself where needed.
  if (self.steps.create != nullptr) {
    self.steps.create(self.session, page);
  } else {
    Fill(self.session, page, self.steps.rows);
    Activated(self, page);
  }
  return Answer::Handled;
}

Answer Activate(BehaviourPage& self, ui::Hwnd page) {
  self.session.apply.defaultsJustRestored = 0;
  Activated(self, page);
  return Answer::Allow;
}

Answer Leave(BehaviourPage& self, ui::Hwnd page) {
  self.session.apply.defaultsJustRestored = 0;
  ReadPageBack(self, page);
  return Answer::Allow;
}

// Leaves defaultsJustRestored as it is: while it is 1, RunApplyStep allows the apply without
// reading back or saving.
Answer Apply(BehaviourPage& self, ui::Hwnd page) {
  PageHooks hooks;
  hooks.readBack = [&self, page] { ReadPageBack(self, page); };
  return RunApplyStep(self.session, page, hooks);
}

constexpr PageEvents<BehaviourPage> events{
    .create = Create,
    .activate = Activate,
    .leave = Leave,
    .apply = Apply,
    .cancel = AlwaysAllow<BehaviourPage>,
};

}  // namespace

ui::WindowProc MakeBehaviourPage(Session& session, BehaviourSteps steps) {
  return MakePage(session, BehaviourPage{session, steps}, events);
}

}  // namespace pages
