/*
 * Holds the named mutex to its contract across processes: helpers own it, wait for it, release it
 * or are killed with it, while the test process opens handles of its own. In each test they share
 * one temporary folder, where the same name means the same object. They also share one Answers
 * pipe, and the order of its lines shows what happened first. The folder and the pipe are declared
 * before the helpers and so outlive them.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/differences.h"
#include "tests/platform/kernel/helper_process.h"

namespace {

using kernel_test::Answers;
using kernel_test::Entries;
using kernel_test::HelperProcess;
using kernel_test::OpenFolder;
using kernel_test::TempFolder;

// Starts from true, so a Create that leaves the flag alone cannot pass for a new mutex. The
// probe's own handle is closed on return and does not count for the next call.
bool CreateReportsExisting(const kernel::ObjectFolder& folder, std::u16string_view name) {
  bool existed = true;
  auto mutex = kernel::Mutex::Create(folder, name, false, &existed);
  EXPECT_NE(mutex, nullptr);
  return existed;
}

TEST(MutexTest, AlreadyExistedFollowsTheLiveHandlesOnly) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  Answers answers;
  HelperProcess first(temp.path(), "A", answers);
  first.Send("mutex-open SKVSETInstance");
  ASSERT_EQ(answers.Next(), "A existed 0");

  EXPECT_TRUE(CreateReportsExisting(folder, u"SKVSETInstance"));
  HelperProcess second(temp.path(), "B", answers);
  second.Send("mutex-open SKVSETInstance");
  EXPECT_EQ(answers.Next(), "B existed 1");

  // A dies with its handle open and B closes its own, so no live handle is left when `mine` is
  // created.
  first.Kill();
  second.Send("mutex-close");
  EXPECT_EQ(answers.Next(), "B closing");
  EXPECT_EQ(answers.Next(), "B closed");
  // What the killed holder leaves behind must not count.
  ASSERT_EQ(!Entries(temp.path()).empty(), kernel_test::kDifferences.killedHolderLeavesFiles);
  bool existed = true;
  auto mine = kernel::Mutex::Create(folder, u"SKVSETInstance", false, &existed);
  ASSERT_NE(mine, nullptr);
  EXPECT_FALSE(existed);

  // Another handle of this very process counts as well.
  EXPECT_TRUE(CreateReportsExisting(folder, u"SKVSETInstance"));
  mine.reset();
  EXPECT_FALSE(CreateReportsExisting(folder, u"SKVSETInstance"));
}

TEST(MutexTest, NamesThatLookAlikeAreDifferentObjects) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  struct Pair {
    std::u16string held;
    std::u16string other;
  };
  // Each pair could fall together if names became file names carelessly: by replacing the slash,
  // folding case, adding ".lock" or trimming a blank. The slash is code 2f, which an escape such
  // as "-002f" may spell.
  const Pair pairs[] = {
      {u"a/b", u"a_b"},
      {u"a/b", u"a-b"},
      {u"A", u"a"},
      {u"/", u"-002f"},
      {u"x.lock", u"x"},
      {u"\u30b9", u"\u30b8"},
      {u"SKVSet_Mutex", u"SKVSet_Mutex "},
      {u"..", u"._"},
  };
  for (const Pair& pair : pairs) {
    auto held = kernel::Mutex::Create(folder, pair.held, false);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(CreateReportsExisting(folder, pair.other));
    // Shows that the held mutex can be found at all; without this, the check above would also pass
    // if nothing were ever reported as existing.
    EXPECT_TRUE(CreateReportsExisting(folder, pair.held));
  }
}

TEST(MutexTest, EmptyNameAsTheBackendHasIt) {
  TempFolder temp;
  // A refusal shows as a null mutex; the backend's row says whether one is due.
  EXPECT_EQ(kernel::Mutex::Create(OpenFolder(temp), u"", false) == nullptr,
            kernel_test::kDifferences.emptyNameRefused);
}

// How the holder lets go of the mutex, after optional nested waits and releases.
struct LetGo {
  const char* label;
  // Each of these must answer with exactly two lines, as "mutex-wait" does with "waiting" and
  // "owned"; the test reads two per command.
  std::vector<std::string> before;
  const char* command;  // nullptr: the holder is killed
};

// How the waiter asks for the mutex.
struct Ask {
  const char* label;
  std::vector<std::string> commands;  // the last one blocks until the waiter owns it
};

const LetGo letGos[] = {
    {"Release", {}, "mutex-release"},
    {"ReleaseAfterNestedWait", {"mutex-wait", "mutex-release"}, "mutex-release"},
    {"Close", {}, "mutex-close"},
    {"CloseWhileNested", {"mutex-wait"}, "mutex-close"},
    {"Killed", {}, nullptr},
};

const Ask asks[] = {
    {"Wait", {"mutex-open SKVRead_Mutex", "mutex-wait"}},
    {"OpenAndWaitAtOnce", {"mutex-own SKVRead_Mutex"}},
};

// The parameters are indices into letGos and asks, five ways by two: (1, 0) is the case
// ReleaseAfterNestedWait_Wait.
class MutexHandOverTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MutexHandOverTest, WaiterOwnsOnlyAfterTheHolderLetsGo) {
  const LetGo& letGo = letGos[std::get<0>(GetParam())];
  const Ask& ask = asks[std::get<1>(GetParam())];
  TempFolder temp;
  Answers answers;
  HelperProcess holder(temp.path(), "H", answers);
  holder.Send("mutex-own SKVRead_Mutex");
  ASSERT_EQ(answers.Next(), "H waiting");
  ASSERT_EQ(answers.Next(), "H owned");
  for (const std::string& command : letGo.before) {
    holder.Send(command);
    ASSERT_EQ(answers.Next().substr(0, 2), "H ");
    ASSERT_EQ(answers.Next().substr(0, 2), "H ");
  }

  HelperProcess waiter(temp.path(), "W", answers);
  // Sends all but the last command. For Wait that is "mutex-open", which must find the holder's
  // mutex; for OpenAndWaitAtOnce the loop does not run.
  for (std::size_t i = 0; i + 1 < ask.commands.size(); ++i) {
    waiter.Send(ask.commands[i]);
    ASSERT_EQ(answers.Next(), "W existed 1");
  }
  waiter.Send(ask.commands.back());
  ASSERT_EQ(answers.Next(), "W waiting");
  // A round trip through the holder gives a waiter that does not block the time to show it.
  holder.Send("mutex-wait");
  // Undoes only the nested wait just sent, so the holder still owns the mutex.
  holder.Send("mutex-release");
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(answers.Next());
  }
  // A "W owned" among these four lines would mean that the waiter did not block.
  ASSERT_EQ(seen, (std::vector<std::string>{"H waiting", "H owned", "H releasing", "H released"}));

  // Goes into the pipe before the holder is told to let go, so a "W owned" read after it was also
  // written after it.
  answers.Note("P letting go");
  if (letGo.command != nullptr) {
    holder.Send(letGo.command);
  } else {
    holder.Kill();
  }
  std::vector<std::string> order;
  // The number of lines up to "W owned" varies: a killed holder adds none, a releasing one adds "H
  // releasing" and perhaps "H released", which may also come too late to be read here.
  for (std::string line; order.empty() || order.back() != "W owned";) {
    line = answers.Next();
    order.push_back(line);
    if (line == "<no answer>") {
      break;
    }
  }
  // A waiter that got the mutex too early would have its line in front of the note.
  ASSERT_EQ(order.front(), "P letting go");
  EXPECT_EQ(order.back(), "W owned");
}

INSTANTIATE_TEST_SUITE_P(AllWays, MutexHandOverTest,
                         ::testing::Combine(::testing::Range(0,
                                                             static_cast<int>(std::size(letGos))),
                                            ::testing::Range(0, static_cast<int>(std::size(asks)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(letGos[std::get<0>(info.param)].label) + "_" +
                                  asks[std::get<1>(info.param)].label;
                         });

TEST(MutexTest, HolderThatDiesReleasesTheWaiterInThisProcess) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  Answers answers;
  HelperProcess holder(temp.path(), "H", answers);
  holder.Send("mutex-own SKVSet_Mutex");
  ASSERT_EQ(answers.Next(), "H waiting");
  ASSERT_EQ(answers.Next(), "H owned");
  bool existed = false;
  auto mutex = kernel::Mutex::Create(folder, u"SKVSet_Mutex", false, &existed);
  ASSERT_NE(mutex, nullptr);
  EXPECT_TRUE(existed);
  holder.Kill();
  // Kill has reaped the holder by now, so this wait meets an owner that is already dead and must
  // end without any release.
  mutex->Wait();

  // Owned now: another process has to wait until this handle goes.
  HelperProcess waiter(temp.path(), "W", answers);
  waiter.Send("mutex-own SKVSet_Mutex");
  ASSERT_EQ(answers.Next(), "W waiting");
  answers.Note("P closing");
  // Closes the handle while it owns the mutex, with no Release before; that alone must let the
  // waiter in.
  mutex.reset();
  EXPECT_EQ(answers.Next(), "P closing");
  EXPECT_EQ(answers.Next(), "W owned");
}

// Initial ownership comes only with creation: asking for it on a mutex another process holds
// neither waits nor takes it, so a third process still waits for the holder alone.
TEST(MutexTest, CreatingOwnedAHeldMutexNeitherWaitsNorTakesIt) {
  TempFolder temp;
  Answers answers;
  HelperProcess holder(temp.path(), "H", answers);
  holder.Send("mutex-create-owned SKVSet_Mutex");
  ASSERT_EQ(answers.Next(), "H existed 0");

  HelperProcess late(temp.path(), "L", answers);
  late.Send("mutex-create-owned SKVSet_Mutex");
  // The answer itself shows that L did not wait, as the holder still has the mutex.
  ASSERT_EQ(answers.Next(), "L existed 1");

  HelperProcess waiter(temp.path(), "W", answers);
  waiter.Send("mutex-own SKVSet_Mutex");
  ASSERT_EQ(answers.Next(), "W waiting");
  answers.Note("P holder lets go");
  // L is never told to release, so if it had taken the mutex, W would stay blocked after this.
  holder.Send("mutex-release");
  EXPECT_EQ(answers.Next(), "P holder lets go");
  EXPECT_EQ(answers.Next(), "H releasing");
  // The holder's last word and the waiter's first race each other once the lock is free.
  std::vector<std::string> after{answers.Next(), answers.Next()};
  // Sorting puts "H released" first whichever line came first.
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::string>{"H released", "W owned"}));
}

}  // namespace
