/*
 * Creation lays out the window and posts WM_USER, whose handler stays in RunSheet until the sheet
 * closes; a posted Escape key then leads to WM_DESTROY and the quit request. These steps are
 * posted rather than called, so one handler returns before the next starts. The procedure keeps no
 * state of its own.
 */
#include "app/host_window.h"

#include "app/run_sheet.h"
#include "pages/apply_step.h"
#include "platform/shell/shell.h"

namespace app {
namespace {

void OnCreate(pages::Session& session, ui::Hwnd hwnd) {
  ui::Runtime& rt = session.ui;
  shell::SHInitDialog(rt, hwnd, shell::SHIDIF_FULLSCREENNOMENUBAR | shell::SHIDIF_EMPTYMENU);
  const ui::Rect r = rt.GetWindowRect(hwnd);
  // Width and height from the right and bottom edges, plus the menu bar the shell took away.
  rt.MoveWindow(hwnd, {r.x, r.y, r.x + r.width, r.y + r.height + kMenuBarHeight});
  rt.SetForegroundWindow(hwnd);
  shell::SHFullScreen(
      rt, hwnd, shell::SHFS_HIDETASKBAR | shell::SHFS_HIDESIPBUTTON | shell::SHFS_HIDESTARTICON);
  // Posting lets window creation finish first; a direct RunSheet call here would run the whole
  // sheet inside WM_CREATE.
  rt.Post(hwnd, ui::WM_USER);
}

}  // namespace

// The returned procedure holds the session by reference, so the session must outlive the window.
ui::WindowProc MakeHostWindowProc(pages::Session& session) {
  return
      [&session](ui::Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        ui::Runtime& rt = session.ui;
        switch (message) {
          case ui::WM_CREATE:
            OnCreate(session, hwnd);
            return 0;
          case ui::WM_USER:
            RunSheet(session);
            // RunSheet's result is not looked at: a failed discovery ends the program the same way
            // as a closed sheet.
            rt.Post(hwnd, ui::WM_KEYDOWN, ui::VK_ESCAPE);
            return 0;
          case ui::WM_KEYDOWN:
            if (wParam == static_cast<uintptr_t>(ui::VK_ESCAPE)) {
              rt.Post(hwnd, ui::WM_DESTROY);
            }
            return 0;
          case ui::WM_CANCELMODE:
            // Only while the save question is open does cancel mode end the program.
            if (session.apply.saveState == pages::SaveState::QuestionOpen) {
              rt.Post(hwnd, ui::WM_KEYDOWN, ui::VK_ESCAPE);
            }
            return 0;
          case ui::WM_DESTROY:
            rt.PostQuit(0);
            return 0;
          default:
            return rt.DefWindowProc(hwnd, message, wParam, lParam);
        }
      };
}

}  // namespace app
