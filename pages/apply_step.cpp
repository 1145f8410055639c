#include "pages/apply_step.h"

#include "platform/kernel/kernel.h"
#include "resources/resources.h"
#include "settings/settings.h"

namespace pages {
namespace {

// How often a page looks again at a question still open, 100 ms apart, before it goes on
// without saving.
constexpr int kQuestionOpenLooks = 10;

// Asks the save question owned by `owner` (the sheet); true when answered Yes. Leaves
// saveState at QuestionOpen for the caller to settle.
bool ConfirmSave(Session& session, ui::Hwnd owner) {
  session.apply.saveState = SaveState::QuestionOpen;
  // The caption is the title, loaded again into the one title buffer.
  session.instance.LoadString(resources::kTitleString, session.title.text, TitleBuffer::kSize);
  const int answer = session.ui.MessageBox(owner, kSaveQuestion, session.title.text,
                                           ui::MB_YESNO | ui::MB_ICONEXCLAMATION);
  return answer == ui::IDYES;
}

// Settles saveState, asking the question when nobody has yet; true when the page goes on to
// save. The question box is modal over the sheet, so no page's apply arrives while it is open,
// and on this one thread nothing could close it during a wait: a question still open after a
// few looks counts as no answer yet, and the page saves nothing this time.
bool DecideSave(Session& session, ui::Hwnd page) {
  for (int look = 0; look < kQuestionOpenLooks; ++look) {
    switch (session.apply.saveState) {
      case SaveState::No:
        return false;
      case SaveState::QuestionOpen:
        kernel::Sleep(100);
        continue;
      case SaveState::NotAsked: {
        const bool yes = ConfirmSave(session, session.ui.GetParent(page));
        session.apply.saveState = yes ? SaveState::Yes : SaveState::No;
        return yes;
      }
      default:
        return true;  // Yes, and any other value
    }
  }
  return false;
}

}  // namespace

Answer RunApplyStep(Session& session, ui::Hwnd page, const PageHooks& hooks) {
  if (session.apply.defaultsJustRestored == 1) {
    return Answer::Allow;
  }
  if (hooks.maySave && !hooks.maySave()) {
    return Answer::Allow;
  }
  if (!DecideSave(session, page)) {
    return Answer::Allow;
  }
  if (hooks.validate && !hooks.validate()) {
    return Answer::Stay;
  }
  if (hooks.readBack) {
    hooks.readBack();
  }
  if (settings::SaveAndApplySettings(session.driver, session.settings) != 0) {
    session.ui.MessageBox(page, kSaveFailed, kDriverCaption, ui::MB_OK | ui::MB_ICONHAND);
    return Answer::Stay;
  }
  return Answer::Allow;
}

Answer RunShortApplyStep(Session& session, ui::Hwnd page) {
  if (session.apply.defaultsJustRestored == 1) {
    session.apply.defaultsJustRestored = 0;
  }
  DecideSave(session, page);
  return Answer::Allow;
}

}  // namespace pages
