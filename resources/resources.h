#pragma once
// The tool's module resources: dialog templates of the eight pages and the calibration dialog,
// the string table and the icon, with every ID the templates and their users name.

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

// Controls of each template; IDs repeat between templates, never within one.
namespace code_options {
inline constexpr int kReadEnabledBox = 1047;
inline constexpr int kSymbologyList = 1003;
inline constexpr int kSubtypeText = 1091;
inline constexpr int kMinLengthField = 1004;
inline constexpr int kMinLengthSpin = 1065;
inline constexpr int kMaxLengthField = 1007;
inline constexpr int kMaxLengthSpin = 1066;
inline constexpr int kOutputFormatList = 1049;
inline constexpr int kOutputFormatHeading = 1050;
inline constexpr int kCheckCharModeList = 1052;
inline constexpr int kCheckCharModeHeading = 1053;
inline constexpr int kCheckCharOutputBox = 1027;
}  // namespace code_options

namespace read_codes {
// One box per symbology, in SymbologyId order.
constexpr int SymbologyBox(int symbology) { return 1013 + symbology; }
}  // namespace read_codes

namespace scanner_operation {
inline constexpr int kReadModeList = 1032;
inline constexpr int kSwingAngleList = 1083;
inline constexpr int kLaserFocusList = 1084;
inline constexpr int kOutputDestinationList = 1030;
inline constexpr int kSuffixCodeList = 1033;
inline constexpr int kDecodeLevelList = 1038;
inline constexpr int kReadMethodList = 1034;
inline constexpr int kFilterModeList = 1072;
inline constexpr int kVerifyCountCaption = 1035;
inline constexpr int kReadCountCaption = 1036;
inline constexpr int kReadTimeoutCaption = 1039;
inline constexpr int kFilterStartCaption = 1090;
inline constexpr int kVerifyCountBox = 1042;
inline constexpr int kVerifyCountArrows = 1059;
inline constexpr int kReadCountBox = 1043;
inline constexpr int kReadCountArrows = 1061;
inline constexpr int kReadTimeoutBox = 1044;
inline constexpr int kReadTimeoutArrows = 1062;
inline constexpr int kFilterStartBox = 1037;
inline constexpr int kFilterStartArrows = 1010;
}  // namespace scanner_operation

namespace scanner_operation2 {
inline constexpr int kGainList = 1085;
inline constexpr int kLearningList = 1086;
inline constexpr int kNothingToSetText = 1089;
}  // namespace scanner_operation2

namespace others {
inline constexpr int kCalibrationButton = 1047;
inline constexpr int kRestoreDefaultsButton = 1046;
inline constexpr int kDriverLogButton = 1073;
}  // namespace others

namespace version {
inline constexpr int kDriverVersionText = 1087;
inline constexpr int kFirmwareVersionText = 1088;
}  // namespace version

namespace read_notification {
inline constexpr int kLedList = 1029;
inline constexpr int kBuzzerList = 1028;
inline constexpr int kVibratorList = 1074;
}  // namespace read_notification

namespace read_keys {
inline constexpr int kLeftTriggerBox = 1075;
inline constexpr int kRightTriggerBox = 1076;
inline constexpr int kLeftKeyBox = 1078;
inline constexpr int kRightKeyBox = 1079;
inline constexpr int kUpKeyBox = 1080;
inline constexpr int kDownKeyBox = 1081;
inline constexpr int kCentreTriggerBox = 1083;
inline constexpr int kTriggerGripBox = 1082;
}  // namespace read_keys

const ui::Module& SkvsetModule();

}  // namespace resources
