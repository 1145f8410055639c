#include "pages/apply_step.h"

#include "platform/kernel/kernel.h"
#include "resources/resources.h"
#include "settings/settings.h"

namespace pages {
namespace {

// Settles saveState, asking the question when nobody has yet; true when the page goes on to
// save. The question box is modal over the sheet, so no page's apply arrives while it is
// open; the wait at 250 is kept for a caller that might still see it.
bool DecideSave(Session& session, ui::Hwnd page) {
  for (;;) {
    switch (session.apply.saveState) {
      case kSaveNo:
        return false;
      case kSaveQuestionOpen:
        kernel::Sleep(100);
        continue;
      case kSaveNotAsked: {
        const bool yes = ConfirmSave(session, session.ui.GetParent(page));
        session.apply.saveState = yes ? kSaveYes : kSaveNo;
        return yes;
      }
      default:
        return true;
    }
  }
}

}  // namespace

bool ConfirmSave(Session& session, ui::Hwnd owner) {
  session.apply.saveState = kSaveQuestionOpen;
  // The caption is the title, loaded again into the one title buffer.
  session.instance.LoadString(resources::kTitleString, session.title.text, TitleBuffer::kSize);
  const int answer = session.ui.MessageBox(owner, kSaveQuestion, session.title.text,
                                           ui::MB_YESNO | ui::MB_ICONEXCLAMATION);
  return answer == ui::IDYES;
}

intptr_t RunApplyStep(Session& session, ui::Hwnd page, const PageHooks& hooks) {
  if (session.apply.defaultsJustRestored == 1) {
    return ui::PSNRET_NOERROR;
  }
  if (hooks.maySave && !hooks.maySave()) {
    return ui::PSNRET_NOERROR;
  }
  if (!DecideSave(session, page)) {
    return ui::PSNRET_NOERROR;
  }
  if (hooks.validate && !hooks.validate()) {
    return ui::PSNRET_INVALID_NOCHANGEPAGE;
  }
  if (hooks.readBack) {
    hooks.readBack();
  }
  if (settings::SaveAndApplySettings(session.driver, session.settings) != 0) {
    session.ui.MessageBox(page, kSaveFailed, kDriverCaption, ui::MB_OK | ui::MB_ICONHAND);
    return ui::PSNRET_INVALID_NOCHANGEPAGE;
  }
  return ui::PSNRET_NOERROR;
}

intptr_t RunShortApplyStep(Session& session, ui::Hwnd page) {
  if (session.apply.defaultsJustRestored == 1) {
    session.apply.defaultsJustRestored = 0;
  }
  DecideSave(session, page);
  return ui::PSNRET_NOERROR;
}

}  // namespace pages
