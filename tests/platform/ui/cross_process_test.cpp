#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/platform/ui/test_windows.h"

namespace ui_test {
namespace {

// Two runtimes sharing one object folder stand for two processes.
TEST(CrossProcessTest, FindsAndBringsForwardAnotherRuntimesWindow) {
  char pattern[] = "/tmp/skv-ui-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string path = pattern;
  chmod(path.c_str(), 0700);
  std::string error;
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(path, &error);
  ASSERT_TRUE(folder) << error;

  Runtime running(kModule);
  Hwnd window = running.CreateWindow({u"Class", u"Running", WS_VISIBLE, {}, kNoWindow, nullptr});
  ASSERT_NE(window, kNoWindow);
  EXPECT_EQ(running.ForegroundRequestFd(), -1);
  running.SetObjectFolder(&*folder);  // registers the window that is already open
  EXPECT_GE(running.ForegroundRequestFd(), 0);
  EXPECT_EQ(running.TakeForegroundRequests(), 0);

  Runtime second(kModule);
  EXPECT_EQ(second.FindWindow(u"Running"), kNoWindow) << "found without a folder";
  second.SetObjectFolder(&*folder);
  Hwnd remote = second.FindWindow(u"Running");
  ASSERT_NE(remote, kNoWindow);
  EXPECT_TRUE(second.IsWindow(remote));
  second.SetForegroundWindow(remote);
  EXPECT_GT(running.TakeForegroundRequests(), 0);
  EXPECT_EQ(running.TakeForegroundRequests(), 0);

  running.SetObjectFolder(nullptr);
  EXPECT_EQ(running.ForegroundRequestFd(), -1);
  std::filesystem::remove_all(path);
}

}  // namespace
}  // namespace ui_test
