#pragma once
// The Code options page: one symbology at a time, its enable state, lengths, output format,
// check-character mode and check-character output.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// Controls of template 104.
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

// A minimum above the maximum is refused with this caption (the text is the save failure's).
inline constexpr char16_t kLengthWarningCaption[] = u"ファイル書込エラー";

ui::WindowProc MakeCodeOptionsPage(Session& session);

}  // namespace pages
