#pragma once
// The Scanner operation 2 page: the receiver's gain and the decoder learning function, or a line
// that says there is nothing to set.

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

inline constexpr char16_t kNothingToSet[] = u"設定可能なパラメータはありません";

ui::WindowProc MakeScannerOperation2Page(Session& session);

}  // namespace pages
