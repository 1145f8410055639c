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
    const bool checked = session.ui.IsButtonChecked(page, resources::read_codes::SymbologyBox(n));
    const int r = settings::symbologyRecordIndex[n];
    session.settings.enableChecks[r] = checked ? 1 : 0;
    session.settings.edits[r].enabled = checked ? 1 : 0;
  }
}

intptr_t Leave(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  ReadBoxes(session, page);
  settings::PackSymbologyEnables(session.settings);
  return 0;  // leaving is always allowed
}

// The save token stays with this page after its save: it was shown last, so a later apply of
// the same sheet must read its boxes again.
PageHooks ApplyHooks(Session& session, ui::Hwnd page) {
  PageHooks hooks;
  hooks.maySave = [&session] { return session.symbology.readCodesSavesOnApply == 1; };
  hooks.readBack = [&session, page] {
    ReadBoxes(session, page);
    settings::PackSymbologyEnables(session.settings);
    settings::PackSymbologySettings(session.settings);
  };
  return hooks;
}

intptr_t OnNotify(Session& session, ui::Hwnd page, int32_t code) {
  switch (code) {
    case ui::PSN_SETACTIVE:
      Show(session, page);
      return 0;
    case ui::PSN_KILLACTIVE:
      return Leave(session, page);
    case ui::PSN_APPLY:
      return RunApplyStep(session, page, ApplyHooks(session, page));
    case ui::PSN_QUERYCANCEL:
      return 0;  // the cancel is allowed
    default:
      return 0;
  }
}

}  // namespace

ui::WindowProc MakeReadCodesPage(Session& session) {
  return MakePage(
      session, [&session](ui::Hwnd page, uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
        switch (message) {
          case ui::WM_INITDIALOG:
            Show(session, page);
            shell::SHInitDialog(session.ui, page, shell::SHIDIF_EMPTYMENU);
            return 0;
          case ui::WM_NOTIFY:
            return OnNotify(session, page, NotifyCode(lParam));
          default:
            return 0;
        }
      });
}

}  // namespace pages
