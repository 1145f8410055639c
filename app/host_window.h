#pragma once
// The host window: an empty full-screen window that runs the sheet once and then ends the
// program through Escape, destroy and quit.

#include <cstdint>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace app {

inline constexpr char16_t kHostClassName[] = u"SKVSet";
inline constexpr uint32_t kHostStyle = ui::WS_VISIBLE | ui::WS_DLGFRAME;  // 0x10400000
inline constexpr int kMenuBarHeight = 26;

ui::WindowProc MakeHostWindowProc(pages::Session& session);

}  // namespace app
