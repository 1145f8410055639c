/*
 * Checks plain windows: creation, the message loop, lookup by title, key input and the shell's
 * full-screen requests. The fixture's windows log each message through Record and pass it to
 * DefWindowProc, except WM_CREATE, which a test can answer itself. Creation already puts messages
 * into the log, so tests that care about later ones clear it first. The last test opens a dialog
 * instead, to contrast its resizing with that of a plain window.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/shell.h"
#include "tests/platform/ui/test_windows.h"
#include "tests/support/step_front_end.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;

// A front-end that never has input.
class NoInput : public FrontEnd {
 public:
  // Returning false says that no input will come, which makes the message loop end. The count
  // shows how often the loop had to ask.
  bool WaitForInput(Runtime&) override {
    ++waits;
    return false;
  }
  int waits = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  // An answer of -1 to WM_CREATE refuses the window, and Create then returns kNoWindow; the
  // default of 0 accepts it.
  Hwnd Create(std::u16string title, uint32_t style, intptr_t createAnswer = 0) {
    return runtime.CreateWindow({u"Class",
                                 std::move(title),
                                 style,
                                 {0, 0, 0, 0},
                                 kNoWindow,
                                 [this, createAnswer](Hwnd hwnd, uint32_t message, uintptr_t wParam,
                                                      intptr_t lParam) -> intptr_t {
                                   Record(log, message, wParam, lParam);
                                   if (message == WM_CREATE) {
                                     return createAnswer;
                                   }
                                   // The default handling is what turns WM_CLOSE into the window's
                                   // destruction, which the posted message test relies on.
                                   return runtime.DefWindowProc(hwnd, message, wParam, lParam);
                                 }});
  }

  Runtime runtime{kModule};
  std::vector<std::string> log;
};

TEST_F(WindowTest, CreationRefusedDestroysTheWindow) {
  EXPECT_EQ(Create(u"Refused", WS_VISIBLE, -1), kNoWindow);
  // "message 1" is WM_CREATE, logged by its number. A refused window still gets WM_DESTROY, so a
  // procedure can release what it set up during creation.
  EXPECT_THAT(log, ElementsAre("message 1", "WM_DESTROY"));
  EXPECT_TRUE(runtime.WindowStack().empty());
  EXPECT_EQ(runtime.FindWindow(u"Refused"), kNoWindow);
}

TEST_F(WindowTest, PostedMessagesInOrderThenQuitWhenInputEnds) {
  NoInput noInput;
  runtime.SetFrontEnd(&noInput);
  Hwnd hwnd = Create(u"Main", WS_VISIBLE | WS_DLGFRAME);
  ASSERT_NE(hwnd, kNoWindow);
  log.clear();
  runtime.Post(hwnd, WM_KEYDOWN, 27);
  runtime.Post(hwnd, WM_KEYUP, 27);
  runtime.Post(hwnd, WM_CLOSE);
  runtime.Post(hwnd, WM_KEYDOWN, 1);  // after the close: the window is gone
  EXPECT_EQ(runtime.RunMessageLoop(), 0);
  EXPECT_THAT(log, ElementsAre("WM_KEYDOWN 27", "WM_KEYUP 27", "WM_CLOSE", "WM_DESTROY"));
  EXPECT_FALSE(runtime.IsWindow(hwnd));
  // The loop asked for input a single time, and the answer of false ended it with the result 0,
  // without a PostQuit.
  EXPECT_EQ(noInput.waits, 1);
}

TEST_F(WindowTest, QuitIsTakenAfterThePostedMessages) {
  Hwnd hwnd = Create(u"Main", WS_VISIBLE);
  log.clear();
  runtime.Post(hwnd, WM_USER);
  // Posted between two messages, yet the loop delivers both before it returns 4. WM_USER is 1024,
  // hence the two numbers in the log.
  runtime.PostQuit(4);
  runtime.Post(hwnd, WM_USER + 1);
  EXPECT_EQ(runtime.RunMessageLoop(), 4);
  EXPECT_THAT(log, ElementsAre("message 1024", "message 1025"));
}

TEST_F(WindowTest, FindWindowByTitle) {
  Hwnd hidden = Create(u"Title", WS_DLGFRAME);
  Hwnd shown = Create(u"Title", WS_VISIBLE);
  Hwnd other = Create(u"Other", WS_VISIBLE);
  // The hidden window has the same title and was created first, but the search skips it until it
  // is shown. Part of a title, as in "Titl", is no match.
  EXPECT_EQ(runtime.FindWindow(u"Title"), shown);
  EXPECT_EQ(runtime.FindWindow(u"Other"), other);
  EXPECT_EQ(runtime.FindWindow(u"Titl"), kNoWindow);
  runtime.ShowWindow(hidden, true);
  // Now that both are visible, the one lower in the stack is found. Showing it neither raised it
  // nor made it active.
  EXPECT_EQ(runtime.FindWindow(u"Title"), hidden);
  EXPECT_THAT(runtime.WindowStack(), ElementsAre(hidden, shown, other));
  EXPECT_EQ(runtime.ActiveWindow(), other);
  runtime.SetForegroundWindow(shown);
  EXPECT_EQ(runtime.GetForegroundWindow(), shown);
  EXPECT_EQ(runtime.ForegroundRequestFd(), -1);
}

TEST_F(WindowTest, KeysReachAPlainActiveWindow) {
  Hwnd hwnd = Create(u"Main", WS_VISIBLE);
  log.clear();
  EXPECT_TRUE(runtime.InputKeyDown(27));
  // Clicks and OK need a dialog, so a plain window refuses them, and neither leaves a trace in the
  // log.
  EXPECT_FALSE(runtime.InputClick(kButton));
  EXPECT_FALSE(runtime.InputOk());
  EXPECT_THAT(log, ElementsAre("WM_KEYDOWN 27"));
  EXPECT_TRUE(runtime.IsWindow(hwnd));
}

TEST_F(WindowTest, ShellRequestsAreRecorded) {
  Hwnd hwnd = Create(u"Main", WS_VISIBLE | WS_DLGFRAME);
  EXPECT_FALSE(runtime.Inspect(hwnd).shell.HidesTaskBar());
  shell::SHInitDialog(runtime, hwnd, shell::SHIDIF_FULLSCREENNOMENUBAR | shell::SHIDIF_EMPTYMENU);
  // The window was created with an empty rectangle, so this size comes from the full-screen
  // request.
  EXPECT_EQ(runtime.GetWindowRect(hwnd), (Rect{0, 0, 240, 294}));
  shell::SHFullScreen(runtime, hwnd, shell::SHFS_HIDESTARTICON);
  // Hiding the start icon alone does not count as hiding the task bar; that takes
  // SHFS_HIDETASKBAR.
  EXPECT_FALSE(runtime.Inspect(hwnd).shell.HidesTaskBar());
  shell::SHFullScreen(runtime, hwnd, shell::SHFS_HIDETASKBAR | shell::SHFS_HIDESIPBUTTON);
  EXPECT_TRUE(runtime.Inspect(hwnd).shell.HidesTaskBar());
  shell::SHInitDialog(runtime, hwnd, shell::SHIDIF_EMPTYMENU);
  WindowState state = runtime.Inspect(hwnd);
  EXPECT_EQ(state.shell.initDialog, shell::SHIDIF_EMPTYMENU);
  // The flags of both SHFullScreen calls add up: 0x20 for the start icon, 0x2 for the task bar and
  // 0x8 for the input button make 0x2A. initDialog, in contrast, holds just the flags of the
  // latest call.
  EXPECT_EQ(state.shell.fullScreen, 0x2Au);
  // A size other than the full-screen one, so a wrong resize by the next call would show.
  runtime.MoveWindow(hwnd, Rect{0, 0, 240, 320});
  shell::SHInitDialog(runtime, hwnd, shell::SHIDIF_EMPTYMENU);
  EXPECT_EQ(runtime.GetWindowRect(hwnd), (Rect{0, 0, 240, 320})) << "only full screen resizes";
}

TEST(DialogShellTest, FullScreenWithoutMenuBarDoesNotResizeADialog) {
  Runtime runtime(kModule);
  test_support::StepFrontEnd frontEnd;
  runtime.SetFrontEnd(&frontEnd);
  frontEnd.Then([](Runtime& rt) {
    Hwnd dialog = rt.ActiveWindow();
    const Rect before = rt.GetWindowRect(dialog);
    shell::SHInitDialog(rt, dialog, shell::SHIDIF_FULLSCREENNOMENUBAR);
    EXPECT_EQ(rt.Inspect(dialog).shell.initDialog, shell::SHIDIF_FULLSCREENNOMENUBAR);
    // The same flag resizes a plain window; for a dialog the request is recorded but the rectangle
    // stays as the template made it.
    EXPECT_EQ(rt.GetWindowRect(dialog), before);
    rt.EndDialog(dialog, 0);
  });
  runtime.DialogBox(kDialogId, kNoWindow, nullptr, 0);
}

}  // namespace
}  // namespace ui_test
