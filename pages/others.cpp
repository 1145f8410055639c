#include "pages/others.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "pages/apply_step.h"
#include "pages/calibration.h"
#include "pages/driver_result.h"
#include "pages/shared_page.h"
#include "platform/kernel/kernel.h"
#include "resources/resources.h"
#include "settings/settings.h"

namespace pages {
namespace {

using namespace resources::others;

constexpr char16_t kDefaultsRestored[] = u"デフォルト設定に戻しました";
constexpr char16_t kLogSaved[] = u"ログ情報取得しました";
constexpr char16_t kLogFailed[] = u"ログ情報取得に失敗しました";

struct OthersPage {
  Session& session;
  std::string libraryFolder;
};

using E2pReadFunction = int32_t (*)(int32_t, int32_t, int32_t, int32_t);

// Whether the terminal has the EEPROM library with its read function; it is called once.
bool ProbeEeprom(const std::string& libraryFolder) {
  std::unique_ptr<kernel::Library> library = kernel::Library::Load(libraryFolder, kEepromLibrary);
  if (library == nullptr) {
    return false;
  }
  auto read = reinterpret_cast<E2pReadFunction>(library->Find(kEepromRead));
  if (read == nullptr) {
    return false;
  }
  read(106, 0, 0, 8);
  return true;
}

// The button shows when the driver offers a second swing-angle mode.
void ShowCalibrationButton(OthersPage& self, ui::Hwnd page) {
  const bool offered = self.session.capabilities.lists.swingAngleMode[1] != -1;
  self.session.ui.ShowControl(page, kCalibrationButton, offered);
}

// The dialog is modal: its state lives for one opening.
void Calibrate(OthersPage& self, ui::Hwnd page) {
  CalibrationState state;
  RunCalibrationDialog(self.session, state, page);
}

// The defaults are loaded into a copy, so that a failed load leaves nothing half written for a
// later save; loaded, they are saved without asking and end the sheet whether the save worked
// or not.
void RestoreDefaults(OthersPage& self, ui::Hwnd page) {
  Session& session = self.session;
  settings::Settings& current = session.settings;
  settings::AllOptions defaults = current.options;
  const int32_t loaded = session.driver.SKVLoadConfigFileEx(defaults, u"");
  uint32_t mode = current.decodeLearningMode;
  const int32_t modeRead = session.driver.SKVGetDecodeLearningMode(mode);
  if (modeRead == 0 || modeRead == settings::kLearningModeUnsupported) {
    current.decodeLearningMode = mode;
  }
  if (loaded != 0) {
    ShowDriverResult(session.ui, page, kSettingFailed, false);
    return;
  }
  current.options = defaults;
  settings::UnpackSettings(current);
  const bool saved = settings::SaveAndApplySettings(session.driver, current) == 0;
  session.apply.defaultsJustRestored = 1;
  ShowDriverResult(session.ui, page, saved ? kDefaultsRestored : kSettingFailed, saved);
  session.ui.Post(session.ui.GetParent(page), ui::WM_CLOSE);
}

void SaveDriverLog(OthersPage& self, ui::Hwnd page) {
  settings::Driver& driver = self.session.driver;
  driver.SKVOpen(0, 0);  // not looked at: a driver that cannot open fails the log itself
  const bool saved = driver.SKVSaveLogFile() == 0;
  driver.SKVClose();
  ShowDriverResult(self.session.ui, page, saved ? kLogSaved : kLogFailed, saved);
}

// The calibration button shows when the EEPROM library answers.
Answer Create(OthersPage& self, ui::Hwnd page) {
  if (!ProbeEeprom(self.libraryFolder)) {
    self.session.ui.ShowControl(page, kCalibrationButton, false);
  }
  return Answer::Handled;
}

Answer Apply(OthersPage& self, ui::Hwnd page) { return RunShortApplyStep(self.session, page); }

constexpr Command<OthersPage> commands[] = {
    {kCalibrationButton, std::nullopt, Calibrate},
    {kRestoreDefaultsButton, ui::BN_CLICKED, RestoreDefaults},
    {kDriverLogButton, ui::BN_CLICKED, SaveDriverLog},
};
static_assert(OneRowPerControl<OthersPage>(commands));

constexpr PageEvents<OthersPage> events{
    .create = Create,
    .activate = Answering<ShowCalibrationButton, Answer::Allow>,
    .leave = AlwaysAllow<OthersPage>,
    .apply = Apply,
    .cancel = AlwaysAllow<OthersPage>,
    .commands = commands,
};

}  // namespace

ui::WindowProc MakeOthersPage(Session& session) {
  return MakeOthersPage(session, kernel::PlatformLibraryFolder());
}

ui::WindowProc MakeOthersPage(Session& session, std::string libraryFolder) {
  return MakePage(session, OthersPage{session, std::move(libraryFolder)}, events);
}

}  // namespace pages
