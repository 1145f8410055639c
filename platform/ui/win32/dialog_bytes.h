#pragma once
// The module's dialog templates as the platform's dialog manager reads them: a DLGTEMPLATE with
// its items, laid out in memory from the same records the stand-in runtime uses.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"

namespace ui::win32 {

// The face the desktop gets for the terminal's "System" font, which there holds the Japanese
// glyphs; the desktop's own "System" is a bitmap font without them.
inline constexpr std::u16string_view kDesktopFont = u"MS UI Gothic";

// Extended styles that mean another thing on the desktop and are left out of the bytes (the
// caption OK button's bit is the desktop's reserved top bit).
inline constexpr uint32_t kTerminalOnlyExStyles = WS_EX_CAPTIONOKBTN;

// DWORD-aligned bytes of a DLGTEMPLATE; the vector's storage is suitably aligned.
std::vector<uint32_t> BuildDialogBytes(const DialogTemplate& dialog);

// The window class atom of each control kind in a template (0x0080 button, 0x0081 edit, 0x0082
// static, 0x0085 combo box), or 0 for the up-down control, which is named by its class name.
uint16_t ClassAtom(ControlKind kind);
inline constexpr std::u16string_view kUpDownClass = u"msctls_updown32";

}  // namespace ui::win32
