// A signal that asks the program to end breaks off every wait of the kernel objects and Sleep:
// the wait gives up at once, however long it would have waited.
#include <signal.h>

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

TEST_P(EndingSignal, MakesTheWaitGiveUp) {
  const auto& [wait, ending] = GetParam();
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
  waiter.Send(wait.wait);
  ASSERT_EQ(answers.Next(), "W waiting");
  ASSERT_EQ(kill(waiter.pid(), ending.sig), 0);
  EXPECT_EQ(answers.Next(), "W given up");
}

INSTANTIATE_TEST_SUITE_P(Waits, EndingSignal,
                         ::testing::Combine(::testing::ValuesIn(kWaits),
                                            ::testing::ValuesIn(kSignals)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
