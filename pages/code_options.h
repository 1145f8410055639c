#pragma once
// The Code options page: one symbology at a time, its enable state, lengths, output format,
// check-character mode and check-character output.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// A minimum above the maximum is refused with this caption (the text is the save failure's).
inline constexpr char16_t kLengthWarningCaption[] = u"ファイル書込エラー";

ui::WindowProc MakeCodeOptionsPage(Session& session);

}  // namespace pages
