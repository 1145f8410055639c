#include "platform/shell/shell.h"

namespace shell {

void SHInitDialog(ui::Runtime& runtime, ui::Hwnd hwnd, uint32_t flags) {
  if (!runtime.IsWindow(hwnd)) {
    return;
  }
  runtime.Shell(hwnd).initDialog = flags;
  if ((flags & SHIDIF_FULLSCREENNOMENUBAR) != 0 &&
      runtime.Inspect(hwnd).kind == ui::WindowKind::Plain) {
    // A plain window becomes 240 by 294 (320 - 26).
    runtime.MoveWindow(hwnd, ui::Rect{0, 0, kScreenWidth, kScreenHeight - kMenuBarHeight});
  }
}

void SHFullScreen(ui::Runtime& runtime, ui::Hwnd hwnd, uint32_t flags) {
  if (!runtime.IsWindow(hwnd)) {
    return;
  }
  runtime.Shell(hwnd).fullScreen |= flags;
}

}  // namespace shell
