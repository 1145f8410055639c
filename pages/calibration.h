#pragma once
// The swing-angle calibration dialog: the scanning keys are off while it is open, and the first
// trigger-key press calibrates once and closes it.

#include <cstdint>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// Set afresh each time the dialog opens.
struct CalibrationState {
  uint32_t savedScanningKey = 0;  // 0: nothing is put back at the end
  bool calibrationBusy = false;   // a press has calibrated; cleared by the next key release
};

// Runs the dialog modally over `owner`; returns the dialog's result.
intptr_t RunCalibrationDialog(Session& session, CalibrationState& state, ui::Hwnd owner);

}  // namespace pages
