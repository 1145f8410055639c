/*
 * Turns a page's three steps into handlers for the sheet's events, and carries single settings
 * between the session's record and drop-down lists. The record is shared by the pages, so
 * read-back on leaving puts edits where a save started from another page picks them up.
 */
#include "pages/behaviour_page.h"

#include <algorithm>

#include "pages/apply_step.h"
#include "pages/shared_page.h"

namespace pages {
namespace {

constexpr uint8_t kEmptyByte = 0xFF;
constexpr int32_t kEmptyWord = -1;

struct BehaviourPage {
  Session& session;
  BehaviourSteps steps;
};

Answer Create(BehaviourPage& self, ui::Hwnd page) {
  self.session.apply.defaultsJustRestored = 0;
  self.steps.create(self.session, page);
  return Answer::Handled;
}

// A guard still at 1 would make RunApplyStep return Allow before asking or saving, so later edits
// would miss the save.
Answer Activate(BehaviourPage& self, ui::Hwnd page) {
  self.session.apply.defaultsJustRestored = 0;
  self.steps.display(self.session, page);
  return Answer::Allow;
}

Answer Leave(BehaviourPage& self, ui::Hwnd page) {
  self.session.apply.defaultsJustRestored = 0;
  self.steps.readBack(self.session, page);
  return Answer::Allow;
}

Answer Apply(BehaviourPage& self, ui::Hwnd page) {
  PageHooks hooks;
  // Capturing self by reference is sound because RunApplyStep calls the hook before returning, and
  // only after a Yes.
  hooks.readBack = [&self, page] { self.steps.readBack(self.session, page); };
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

void ShowSetting(Session& session, ui::Hwnd page, const ChoiceSetting& setting) {
  Show(session.ui, page, setting.id, *setting.table, setting.field.Get(session.settings.options),
       setting.rule);
}

void ReadBackSetting(Session& session, ui::Hwnd page, const ChoiceSetting& setting) {
  settings::AllOptions& options = session.settings.options;
  // The current value is passed as the fallback for an empty selection.
  setting.field.Set(
      options, ReadBack(session.ui, page, setting.id, *setting.table, setting.field.Get(options)));
}

// Zero counts as offered: {0xFF, 0} gives true, an empty list false.
bool AnyOffered(std::span<const uint8_t> list) {
  return std::any_of(list.begin(), list.end(), [](uint8_t v) { return v != kEmptyByte; });
}

bool AnyOffered(std::span<const int32_t> list) {
  return std::any_of(list.begin(), list.end(), [](int32_t v) { return v != kEmptyWord; });
}

}  // namespace pages
