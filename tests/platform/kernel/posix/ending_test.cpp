// A signal that asks the program to end breaks off every wait of the kernel objects and Sleep:
// the wait gives up at once, however long it would have waited, also when the signal came
// before the wait began.
#include <signal.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_process.h"

namespace {

using kernel_test::Answers;
using kernel_test::HelperProcess;
using kernel_test::OpenFolder;
using kernel_test::TempFolder;

struct WaitCase {
  const char* name;
  const char* prepare;  // a helper command before the wait, or nullptr
  const char* wait;     // one that would not end by itself while the test holds on
};

const WaitCase kWaits[] = {
    {"Mutex", nullptr, "mutex-own SKVRead_Mutex"},
    {"Event", "event-create SKVSet_Event 0", "event-wait -1"},
    {"Sleep", nullptr, "sleep 600000"},
};

struct SignalCase {
  const char* name;
  int sig;
};

const SignalCase kSignals[] = {
    {"Term", SIGTERM}, {"Int", SIGINT},   {"Hup", SIGHUP},   {"Quit", SIGQUIT},
    {"Pipe", SIGPIPE}, {"Usr1", SIGUSR1}, {"Alrm", SIGALRM}, {"Rtmin", SIGRTMIN},
};

class EndingSignal : public ::testing::TestWithParam<std::tuple<WaitCase, SignalCase>> {};

// Whether the signal comes while the helper waits, or before it begins to.
enum class When { kDuring, kBefore };

void SignalAndWait(const WaitCase& wait, const SignalCase& ending, When when) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  // Held here for the whole test: a wait for it ends only by giving up.
  auto held = kernel::Mutex::Create(folder, u"SKVRead_Mutex", true);
  ASSERT_NE(held, nullptr);
  Answers answers;
  HelperProcess waiter(temp.path(), "W", answers);
  waiter.Send("catch-ending");
  ASSERT_EQ(answers.Next(), "W catching");
  if (wait.prepare != nullptr) {
    waiter.Send(wait.prepare);
    ASSERT_EQ(answers.Next(), "W existed 0");
  }
  if (when == When::kBefore) {
    ASSERT_EQ(kill(waiter.pid(), ending.sig), 0);
  }
  waiter.Send(wait.wait);
  ASSERT_EQ(answers.Next(), "W waiting");
  if (when == When::kDuring) {
    ASSERT_EQ(kill(waiter.pid(), ending.sig), 0);
  }
  EXPECT_EQ(answers.Next(), "W given up");
}

TEST_P(EndingSignal, MakesTheWaitGiveUp) {
  const auto& [wait, ending] = GetParam();
  SignalAndWait(wait, ending, When::kDuring);
}

TEST_P(EndingSignal, ThatCameBeforeTheWaitMakesItGiveUp) {
  const auto& [wait, ending] = GetParam();
  SignalAndWait(wait, ending, When::kBefore);
}

INSTANTIATE_TEST_SUITE_P(Waits, EndingSignal,
                         ::testing::Combine(::testing::ValuesIn(kWaits),
                                            ::testing::ValuesIn(kSignals)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A helper process that takes the ending signals as the tool does.
class CatchingHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    waiter.Send("catch-ending");
    ASSERT_EQ(answers.Next(), "W catching");
  }

  TempFolder temp;
  Answers answers;
  HelperProcess waiter{temp.path(), "W", answers};
};

// A signal the process blocks besides the ending ones (as the terminal front-end blocks
// SIGWINCH, SIGTSTP and SIGCONT) is not lost to a wait that takes it from the descriptor: the
// wait goes on, and the signal is told once, however many came; an ending signal still ends the
// next wait.
TEST_F(CatchingHelper, BlockedSignalTakenByAWaitIsKeptUntilAsked) {
  for (int sig : {SIGWINCH, SIGCONT}) {
    waiter.Send("signal-block " + std::to_string(sig));
    ASSERT_EQ(answers.Next(), "W blocked");
  }
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(kill(waiter.pid(), SIGWINCH), 0);
  }
  waiter.Send("sleep 100");
  ASSERT_EQ(answers.Next(), "W waiting");
  EXPECT_EQ(answers.Next(), "W slept");
  for (int sig : {SIGWINCH, SIGWINCH, SIGCONT}) {
    waiter.Send("signal-take " + std::to_string(sig));
  }
  EXPECT_EQ(answers.Next(), "W came");
  EXPECT_EQ(answers.Next(), "W none");
  EXPECT_EQ(answers.Next(), "W none");  // SIGCONT did not come
  ASSERT_EQ(kill(waiter.pid(), SIGTERM), 0);
  waiter.Send("sleep 600000");
  ASSERT_EQ(answers.Next(), "W waiting");
  EXPECT_EQ(answers.Next(), "W given up");
}

// Whether `sig` waits, queued, for the process `pid` (its shared pending set).
bool Pending(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("ShdPnd:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1) != 0;
    }
  }
  ADD_FAILURE() << "no pending set for " << pid;
  return false;
}

// A storm of real-time signals queues thousands, and senders that go on add more as fast as they
// are read: the wait gives up on the first it reads, not once it has read them all.
TEST_F(CatchingHelper, StormGivesUpAtTheFirstWithoutReadingTheRest) {
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(kill(waiter.pid(), SIGRTMIN), 0);
  }
  waiter.Send("sleep 600000");
  ASSERT_EQ(answers.Next(), "W waiting");
  EXPECT_EQ(answers.Next(), "W given up");
  EXPECT_TRUE(Pending(waiter.pid(), SIGRTMIN)) << "every queued signal was read first";
}

}  // namespace
