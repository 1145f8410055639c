#include "pages/read_codes.h"

#include "pages/apply_step.h"
#include "pages/shared_page.h"
#include "platform/shell/shell.h"
#include "resources/resources.h"
#include "settings/catalogue.h"
#include "settings/settings.h"

namespace pages {
namespace {

// Takes the symbology token from the Code options page and shows the record's enables.
void Show(Session& session, ui::Hwnd page) {
  session.symbology.readCodesSavesOnApply = 1;
  session.symbology.codeOptionsSavesOnApply = 0;
  session.apply.defaultsJustRestored = 0;
  settings::UnpackSettings(session.settings);
  for (int n = 0; n < settings::kSymbologyCount; ++n) {
    session.ui.CheckButton(page, resources::read_codes::SymbologyBox(n),
                           session.settings.enableChecks[n] != 0);
  }
}

void ReadBoxes(Session& session, ui::Hwnd page) {
  for (int n = 0; n < settings::kSymbologyCount; ++n) {
    settings::SetEnabled(session.settings, settings::symbologyRecordIndex[n],
                         session.ui.IsButtonChecked(page, resources::read_codes::SymbologyBox(n)));
  }
}

// The boxes into the editing copies and the enables packed into the record; leaving is always
// allowed.
Answer Leave(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  ReadBoxes(session, page);
  settings::PackSymbologyEnables(session.settings);
  return Answer::Allow;
}

// The save token stays with this page after its save: it was shown last, so a later apply of
// the same sheet must read its boxes again.
Answer Apply(Session& session, ui::Hwnd page) {
  PageHooks hooks;
  hooks.maySave = [&session] { return session.symbology.readCodesSavesOnApply == 1; };
  hooks.readBack = [&session, page] {
    ReadBoxes(session, page);
    settings::PackSymbologyEnables(session.settings);
    settings::PackSymbologySettings(session.settings);
  };
  return RunApplyStep(session, page, hooks);
}

Answer Create(Session& session, ui::Hwnd page) {
  Show(session, page);
  shell::SHInitDialog(session.ui, page, shell::SHIDIF_EMPTYMENU);
  return Answer::NotHandled;
}

constexpr PageEvents<Session> events{
    .create = Create,
    .activate = Answering<Show, Answer::Allow>,
    .leave = Leave,
    .apply = Apply,
    .cancel = AlwaysAllow<Session>,
};

}  // namespace

ui::WindowProc MakeReadCodesPage(Session& session) { return MakePage(session, events); }

}  // namespace pages
