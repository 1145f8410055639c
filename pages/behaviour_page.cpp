#include "pages/behaviour_page.h"

#include <algorithm>

#include "pages/apply_step.h"
#include "pages/shared_page.h"

namespace pages {
namespace {

constexpr uint8_t kEmptyByte = 0xFF;
constexpr int32_t kEmptyWord = -1;

intptr_t OnNotify(Session& session, ui::Hwnd page, const BehaviourSteps& steps, int32_t code) {
  switch (code) {
    case ui::PSN_SETACTIVE:
      session.apply.defaultsJustRestored = 0;
      steps.display(session, page);
      return 0;  // activation accepted
    case ui::PSN_KILLACTIVE:
      session.apply.defaultsJustRestored = 0;
      steps.readBack(session, page);
      return 0;  // leaving is never refused
    case ui::PSN_APPLY: {
      PageHooks hooks;
      hooks.readBack = [&session, page, readBack = steps.readBack] { readBack(session, page); };
      return RunApplyStep(session, page, hooks);
    }
    default:
      return 0;  // the cancel query included: the cancel is allowed
  }
}

}  // namespace

ui::WindowProc MakeBehaviourPage(Session& session, BehaviourSteps steps) {
  return MakePage(
      session,
      [&session, steps](ui::Hwnd page, uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
        switch (message) {
          case ui::WM_INITDIALOG:
            session.apply.defaultsJustRestored = 0;
            steps.create(session, page);
            return 1;  // the system sets the focus
          case ui::WM_NOTIFY:
            return OnNotify(session, page, steps, NotifyCode(lParam));
          default:
            return 0;
        }
      });
}

void ShowSetting(Session& session, ui::Hwnd page, const ChoiceSetting& setting) {
  Show(session.ui, page, setting.id, *setting.table, setting.field.Get(session.settings.options),
       setting.rule);
}

void ReadBackSetting(Session& session, ui::Hwnd page, const ChoiceSetting& setting) {
  settings::AllOptions& options = session.settings.options;
  setting.field.Set(
      options, ReadBack(session.ui, page, setting.id, *setting.table, setting.field.Get(options)));
}

bool AnyOffered(std::span<const uint8_t> list) {
  return std::any_of(list.begin(), list.end(), [](uint8_t v) { return v != kEmptyByte; });
}

bool AnyOffered(std::span<const int32_t> list) {
  return std::any_of(list.begin(), list.end(), [](int32_t v) { return v != kEmptyWord; });
}

}  // namespace pages
