#pragma once
// The tool's module resources: dialog templates of the eight pages and the calibration dialog,
// the string table and the icon.

#include "platform/ui/dialog_template.h"

namespace resources {

// Dialog templates.
inline constexpr int kCodeOptionsTemplate = 104;
inline constexpr int kReadCodesTemplate = 105;
inline constexpr int kScannerOperationTemplate = 106;
inline constexpr int kScannerOperation2Template = 107;
inline constexpr int kOthersTemplate = 108;
inline constexpr int kVersionTemplate = 109;
inline constexpr int kReadNotificationTemplate = 110;
inline constexpr int kReadKeysTemplate = 111;
inline constexpr int kCalibrationTemplate = 112;

// String table.
inline constexpr int kTitleString = 1;

// Icons.
inline constexpr int kAppIcon = 101;

const ui::Module& SkvsetModule();

}  // namespace resources
