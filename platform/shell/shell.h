#pragma once
// The handheld shell's requests on a window: dialog initialisation and full screen. They are
// recorded on the window, where the front-ends read them.

#include <cstdint>

#include "platform/ui/ui.h"

namespace shell {

inline constexpr uint32_t SHIDIF_FULLSCREENNOMENUBAR = 0x10;
inline constexpr uint32_t SHIDIF_EMPTYMENU = 0x20;
inline constexpr uint32_t SHFS_HIDETASKBAR = ui::ShellFlags::kHideTaskBar;
inline constexpr uint32_t SHFS_HIDESIPBUTTON = 0x8;
inline constexpr uint32_t SHFS_HIDESTARTICON = 0x20;

// The screen in pixels and the menu bar that full screen without menu bar leaves out.
inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;
inline constexpr int kMenuBarHeight = 26;

// Records `flags` as the window's dialog initialisation. Full screen without menu bar also
// sizes a plain window to the screen less the menu bar.
void SHInitDialog(ui::Runtime& runtime, ui::Hwnd hwnd, uint32_t flags);
// Adds `flags` to the window's full-screen requests.
void SHFullScreen(ui::Runtime& runtime, ui::Hwnd hwnd, uint32_t flags);

}  // namespace shell
