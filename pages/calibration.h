#pragma once
// The swing-angle calibration dialog: the scanning keys are off while it is open, and the first
// trigger-key press calibrates once and closes it.

#include <cstdint>
#include <string>

#include "pages/session.h"
#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"
#include "settings/driver.h"

namespace pages {

// Set afresh each time the dialog opens.
struct CalibrationState {
  uint32_t savedScanningKey = 0;  // 0: nothing is put back at the end
  bool calibrationBusy = false;   // a press has calibrated; cleared by the next key release
  bool recorded = false;          // the key to put back is in kScanningKeyRecord
};

// The scanning key an open dialog is to put back, with its process: what nothing can catch
// (a kill, a crash, a power cut) ends the process without the dialog's closing steps.
inline constexpr char kScanningKeyRecord[] = "scanning-key-to-put-back";

// Runs the dialog modally over `owner`; returns the dialog's result.
intptr_t RunCalibrationDialog(Session& session, CalibrationState& state, ui::Hwnd owner);

// Gives the driver back the scanning key of a dialog whose process ended while it was open, and
// removes its record. A record whose process still runs is left alone, and so is a damaged one
// and one whose key the driver does not take. Empty, or what the user should hear of.
std::string PutBackLeftScanningKey(settings::Driver& driver, const kernel::RecordFolder& records);

}  // namespace pages
