/*
 * Checks that a window registered under a title can be found and asked to come forward, within one
 * process and across two. Where a helper process registers, the test sends it a command and waits
 * for its tagged answer before looking in the folder, since the registration may not exist
 * earlier. Requests pile up behind the window's descriptor until TakeRequests returns their number
 * and clears them. What a dead or closed registration leaves in the folder is checked through
 * Entries.
 */
#include <poll.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_process.h"

namespace {

using kernel_test::Answers;
using kernel_test::Entries;
using kernel_test::HelperProcess;
using kernel_test::OpenFolder;
using kernel_test::TempFolder;

// Asks without waiting and takes nothing, so the requests are still there for TakeRequests.
bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

TEST(WindowRegistryTest, RequestReachesTheRegisteredProcess) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  Answers answers;
  HelperProcess running(temp.path(), "R", answers);
  running.Send("window-register SKVSet");
  ASSERT_EQ(answers.Next(), "R registered");
  // No answer is read here, because the helper now blocks until a request arrives.
  running.Send("window-await");

  EXPECT_TRUE(kernel::WindowRegistry::Exists(folder, u"SKVSet"));
  EXPECT_FALSE(kernel::WindowRegistry::Exists(folder, u"SKVSe"));
  // One letter short and, below, one character long: neither may match "SKVSet".
  EXPECT_FALSE(kernel::WindowRegistry::BringForward(folder, u"SKVSe"));
  EXPECT_FALSE(kernel::WindowRegistry::BringForward(folder, u"SKVSet2"));
  EXPECT_TRUE(kernel::WindowRegistry::BringForward(folder, u"SKVSet"));
  EXPECT_EQ(answers.Next(), "R requests 1");
}

TEST(WindowRegistryTest, DeadRegistrantIsNotFoundAndIsCleanedUp) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  Answers answers;
  HelperProcess running(temp.path(), "R", answers);
  running.Send("window-register SKVSet");
  ASSERT_EQ(answers.Next(), "R registered");
  running.Kill();
  // Shows that the killed helper left files behind; without it the check for an empty folder at
  // the end would prove nothing.
  ASSERT_FALSE(Entries(temp.path()).empty());

  // Nothing but these lookups runs after the kill, so they have to do the cleaning up.
  EXPECT_FALSE(kernel::WindowRegistry::Exists(folder, u"SKVSet"));
  EXPECT_FALSE(kernel::WindowRegistry::BringForward(folder, u"SKVSet"));
  EXPECT_EQ(Entries(temp.path()), std::vector<std::string>{});
}

// The next start's own registration removes what a killed one left, before anyone looks.
TEST(WindowRegistryTest, TheNextRegistrationRemovesADeadRegistrantsFiles) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  Answers answers;
  HelperProcess killed(temp.path(), "K", answers);
  killed.Send("window-register SKVSet");
  ASSERT_EQ(answers.Next(), "K registered");
  // Taken while the helper still runs, these are the names that must be gone later. The new
  // registration must not reuse them.
  const std::vector<std::string> left = Entries(temp.path());
  killed.Kill();

  auto window = kernel::WindowRegistry::Register(folder, u"SKVSet");
  ASSERT_NE(window, nullptr);
  for (const std::string& entry : Entries(temp.path())) {
    EXPECT_EQ(std::count(left.begin(), left.end(), entry), 0) << entry << " is left";
  }
  EXPECT_TRUE(kernel::WindowRegistry::Exists(folder, u"SKVSet"));
}

TEST(WindowRegistryTest, RequestsAreCountedAndTaken) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  // Nine UTF-16 units, all beyond ASCII; the first five serve below as a title that must not
  // match.
  const std::u16string title = u"\u30b9\u30ad\u30e3\u30ca\u8a2d\u5b9a\u30c4\u30fc\u30eb";
  auto window = kernel::WindowRegistry::Register(folder, title);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Readable(window->fd()));
  EXPECT_EQ(window->TakeRequests(), 0);

  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(kernel::WindowRegistry::BringForward(folder, title));
  }
  EXPECT_TRUE(Readable(window->fd()));
  // Taking returns both requests at once and leaves the descriptor unreadable again.
  EXPECT_EQ(window->TakeRequests(), 2);
  EXPECT_FALSE(Readable(window->fd()));
  EXPECT_EQ(window->TakeRequests(), 0);

  // Only the exact title, and not once the registration is gone.
  EXPECT_FALSE(kernel::WindowRegistry::BringForward(folder, title.substr(0, 5)));
  window.reset();
  EXPECT_FALSE(kernel::WindowRegistry::BringForward(folder, title));
  EXPECT_EQ(Entries(temp.path()), std::vector<std::string>{});
}

TEST(WindowRegistryTest, OneRequestForOneOfSeveralWindowsWithTheTitle) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  auto host = kernel::WindowRegistry::Register(folder, u"SKVSet");
  auto sheet = kernel::WindowRegistry::Register(folder, u"SKVSet");
  auto other = kernel::WindowRegistry::Register(folder, u"other");
  ASSERT_NE(host, nullptr);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(host->fd(), sheet->fd());

  EXPECT_TRUE(kernel::WindowRegistry::BringForward(folder, u"SKVSet"));
  // Either window may get the request, so only the sum is fixed. Taking from both also clears the
  // count for the check at the end.
  EXPECT_EQ(host->TakeRequests() + sheet->TakeRequests(), 1);
  EXPECT_EQ(other->TakeRequests(), 0);

  // Closing one leaves the other findable.
  host.reset();
  // Only sheet is left under the title, so the request has to reach it.
  EXPECT_TRUE(kernel::WindowRegistry::BringForward(folder, u"SKVSet"));
  EXPECT_EQ(sheet->TakeRequests(), 1);
}

}  // namespace
