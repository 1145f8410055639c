#include "pages/calibration.h"

#include <algorithm>

#include "pages/driver_result.h"
#include "platform/shell/shell.h"
#include "resources/resources.h"

namespace pages {
namespace {

constexpr char16_t kCalibrated[] = u"設定が成功しました";

// The key to put back outlasts the process before the keys go off: keys left off for good by a
// kill are worse than a calibration refused for want of the record.
bool RecordKeyToPutBack(const Session& session, CalibrationState& state) {
  if (state.savedScanningKey == 0) {
    return true;  // nothing is put back
  }
  std::string ignored;
  state.recorded = session.records.Write(kScanningKeyRecord, state.savedScanningKey, &ignored);
  return state.recorded;
}

// Switches the scanning keys off for the time the dialog is open, then opens the scanner.
bool SwitchKeysOffAndOpen(Session& session, CalibrationState& state) {
  // Only a key that was read is put back at the end.
  uint32_t key = 0;
  if (session.driver.SKVGetScanningKey(key) != 0) {
    return false;
  }
  state.savedScanningKey = key;
  return RecordKeyToPutBack(session, state) && session.driver.SKVSetScanningKey(0) == 0 &&
         session.driver.SKVOpen(0, 0) == 0;
}

void Open(Session& session, CalibrationState& state, ui::Hwnd dialog) {
  state = CalibrationState{};
  if (!SwitchKeysOffAndOpen(session, state)) {
    ShowDriverResult(session.ui, dialog, kSettingFailed, false);
    session.ui.Post(dialog, ui::WM_CLOSE);
  }
  shell::SHInitDialog(session.ui, dialog, shell::SHIDIF_EMPTYMENU);
}

// A held key repeats, and presses queue up while the driver calibrates: only a release lets
// another press through, and the first calibration closes the dialog anyway.
void Calibrate(Session& session, CalibrationState& state, ui::Hwnd dialog) {
  if (state.calibrationBusy) {
    return;
  }
  state.calibrationBusy = true;
  const bool calibrated = session.driver.SKVSaveCalibration() == 0;
  ShowDriverResult(session.ui, dialog, calibrated ? kCalibrated : kSettingFailed, calibrated);
  session.ui.Post(dialog, ui::WM_CLOSE);
}

void Close(Session& session, const CalibrationState& state, ui::Hwnd dialog, uintptr_t wParam) {
  const bool putBack =
      state.savedScanningKey == 0 || session.driver.SKVSetScanningKey(state.savedScanningKey) == 0;
  session.driver.SKVClose();  // also when the opening failed
  // The scanning keys stay off: the user has to hear of it, even after a success box. The record
  // stays too, for the next start to try again.
  if (!putBack) {
    ShowDriverResult(session.ui, dialog, kSettingFailed, false);
  } else if (state.recorded) {
    std::string ignored;
    session.records.Remove(kScanningKeyRecord, &ignored);
  }
  session.ui.EndDialog(dialog, ui::LowWord(wParam));
}

// The whole parameter is compared: a narrowed one would take other values for trigger keys.
bool IsTriggerKey(uintptr_t key) {
  return std::ranges::any_of(ui::kTriggerKeyCodes,
                             [key](int code) { return key == static_cast<uintptr_t>(code); });
}

ui::WindowProc MakeCalibrationDialog(Session& session, CalibrationState& state) {
  return [&session, &state](ui::Hwnd dialog, uint32_t message, uintptr_t wParam,
                            intptr_t) -> intptr_t {
    switch (message) {
      case ui::WM_INITDIALOG:
        Open(session, state, dialog);
        return 1;
      case ui::WM_KEYDOWN:
        if (IsTriggerKey(wParam)) {
          Calibrate(session, state, dialog);
        }
        return 0;
      case ui::WM_KEYUP:
        state.calibrationBusy = false;
        return 0;
      case ui::WM_COMMAND:
        if (ui::LowWord(wParam) == ui::IDOK || ui::LowWord(wParam) == ui::IDCANCEL) {
          session.ui.Post(dialog, ui::WM_CLOSE);
          return 1;
        }
        return 0;
      case ui::WM_CLOSE:
        Close(session, state, dialog, wParam);
        return 0;
      default:
        return 0;
    }
  };
}

}  // namespace

intptr_t RunCalibrationDialog(Session& session, CalibrationState& state, ui::Hwnd owner) {
  return session.ui.DialogBox(resources::kCalibrationTemplate, owner,
                              MakeCalibrationDialog(session, state), 0);
}

std::string PutBackLeftScanningKey(settings::Driver& driver, const kernel::RecordFolder& records) {
  kernel::RecordFolder::Record left;
  std::string problem;
  switch (records.Read(kScanningKeyRecord, &left, &problem)) {
    case kernel::RecordFolder::Found::kNone:
      return {};
    case kernel::RecordFolder::Found::kDamaged:
      return problem + "; no scanning key is put back";
    case kernel::RecordFolder::Found::kRecord:
      break;
  }
  if (left.writerRuns) {
    return {};  // its dialog is still open
  }
  if (const int32_t result = driver.SKVSetScanningKey(left.value); result != 0) {
    return "the scanning key " + std::to_string(left.value) + " that process " +
           std::to_string(left.writer) + " left to put back was refused (driver result " +
           std::to_string(result) + "); the next start tries again";
  }
  return records.Remove(kScanningKeyRecord, &problem) ? std::string() : problem;
}

}  // namespace pages
