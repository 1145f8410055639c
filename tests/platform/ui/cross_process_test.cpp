/*
 * Checks that a runtime can find and bring forward a window owned by another runtime when both use
 * one object folder. The search gives kNoWindow until the owner announces its windows, and the
 * request then waits until the owner takes it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/ui/stand_in/runtime_backend.h"
#include "tests/platform/ui/test_windows.h"
#include "tests/support/files.h"

namespace ui_test {
namespace {

// Two runtimes sharing one object folder stand for two processes.
TEST(CrossProcessTest, FindsAndBringsForwardAnotherRuntimesWindow) {
  test_support::TempFolder temp("skv-ui-test");
  std::string error;
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(temp.path(), &error);
  ASSERT_TRUE(folder) << error;

  Runtime running(kModule);
  Hwnd window = running.CreateWindow({u"Class", u"Running", WS_VISIBLE, {}, kNoWindow, nullptr});
  ASSERT_NE(window, kNoWindow);
  EXPECT_EQ(running.ForegroundRequestFd(), -1);
  RuntimeBackend::SetObjectFolder(running, &*folder);

  Runtime second(kModule);
  EXPECT_EQ(second.FindWindow(u"Running"), kNoWindow) << "found without a folder";
  RuntimeBackend::SetObjectFolder(second, &*folder);
  // The window that is already open is registered once its runtime announces it.
  EXPECT_EQ(second.FindWindow(u"Running"), kNoWindow) << "found before it was announced";
  // Having a folder opens no request descriptor yet; announcing does, so -1 here becomes 0 or more
  // below.
  EXPECT_EQ(running.ForegroundRequestFd(), -1);
  running.AnnounceWindows();
  EXPECT_GE(running.ForegroundRequestFd(), 0);
  EXPECT_EQ(running.TakeForegroundRequests(), 0);
  Hwnd remote = second.FindWindow(u"Running");
  ASSERT_NE(remote, kNoWindow);
  EXPECT_TRUE(second.IsWindow(remote));
  second.SetForegroundWindow(remote);
  EXPECT_GT(running.TakeForegroundRequests(), 0);
  // Taking drains what is pending, so a second call in a row gives zero.
  EXPECT_EQ(running.TakeForegroundRequests(), 0);

  // Detaching the folder brings the descriptor back to -1.
  RuntimeBackend::SetObjectFolder(running, nullptr);
  EXPECT_EQ(running.ForegroundRequestFd(), -1);
}

}  // namespace
}  // namespace ui_test
