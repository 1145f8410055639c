// Saves killed with SIGKILL at random moments: settings.ini and running.ini are each the old
// record or the new one, never torn, and the next start loads them.
//
// SKV_KILL_COUNT sets the number of kills (the long run takes 1,000); SKV_KILL_SEED the moments.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/skvread/store.h"
#include "tests/platform/skvread/state_folder.h"

namespace skvread_test {
namespace {

using test_support::EnvNumber;

// Saves and applies `a` and `b` in turn until killed; told through `ready` once the first pair
// is written, so that the kills land among the later writes.
[[noreturn]] void SaveForever(const Record& a, const Record& b, int ready) {
  for (unsigned n = 0;; ++n) {
    const Record& r = n % 2 == 0 ? a : b;
    Save(r);
    Apply(r);
    if (n == 0) {
      const char go = 1;
      (void)write(ready, &go, 1);
    }
  }
}

class KilledSaves : public StateFolder {
 protected:
  // Which of the three records a loaded one is; -1 for none of them.
  int Which(const Record& loaded) const {
    for (int i = 0; i < 3; ++i) {
      if (loaded == records_[i]) {
        return i;
      }
    }
    return -1;
  }

  Record records_[3] = {RandomRecord(1), RandomRecord(2), RandomRecord(3)};
};

TEST_F(KilledSaves, LeaveEachFileTheOldRecordOrTheNewOne) {
  const uint32_t kills = EnvNumber("SKV_KILL_COUNT", 60);
  std::mt19937 rng(EnvNumber("SKV_KILL_SEED", 1));
  ASSERT_EQ(Save(records_[0]), SKV_OK);
  ASSERT_EQ(Apply(records_[0]), SKV_OK);

  int changedSettings = 0;
  int changedRunning = 0;
  int lastSettings = 0;
  int lastRunning = 0;
  int leftovers = 0;
  for (uint32_t k = 0; k < kills; ++k) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const auto forked = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      SaveForever(records_[1], records_[2], ready[1]);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    // Up to two pairs' time, as long as the first one took: the kill lands inside or between
    // the writes of both files.
    const auto pair = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - forked)
                          .count();
    const long pause = static_cast<long>(rng() % static_cast<uint32_t>(2 * pair + 1));
    const timespec wait{pause / 1000000, (pause % 1000000) * 1000};
    nanosleep(&wait, nullptr);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << k;
    leftovers += static_cast<int>(TemporaryFiles(home_).size());

    // The next start: the settings file loads whole, and so does the running driver's file.
    Record loaded{};
    ASSERT_EQ(Load(loaded), SKV_OK) << "kill " << k << ": " << LastJournalLine();
    const int settingsNow = Which(loaded);
    ASSERT_GE(settingsNow, 0) << "kill " << k << ": settings.ini holds a torn record";
    skvread::RunningState running;
    skvread::Problem problem;
    ASSERT_TRUE(skvread::LoadRunning(home_, &running, &problem))
        << "kill " << k << ": " << problem.Text();
    ASSERT_TRUE(running.options.has_value()) << "kill " << k;
    Record applied{};
    std::copy(running.options->begin(), running.options->end(), applied.begin());
    const int runningNow = Which(applied);
    ASSERT_GE(runningNow, 0) << "kill " << k << ": running.ini holds a torn record";
    uint32_t mode = 0;
    ASSERT_EQ(SKVGetDecodeLearningMode(&mode), SKV_OK) << "kill " << k;

    changedSettings += settingsNow != lastSettings ? 1 : 0;
    changedRunning += runningNow != lastRunning ? 1 : 0;
    lastSettings = settingsNow;
    lastRunning = runningNow;
  }
  // The first save of the next process still works, leaves its file whole and clears what the
  // kills left.
  const pid_t next = fork();
  ASSERT_GE(next, 0);
  if (next == 0) {
    _exit(Save(records_[0]) == SKV_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(next, &status, 0), next);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << LastJournalLine();
  Record loaded{};
  ASSERT_EQ(Load(loaded), SKV_OK);
  EXPECT_EQ(loaded, records_[0]);
  EXPECT_EQ(TemporaryFiles(home_), std::vector<std::string>{});
  std::printf(
      "%u saves killed: settings.ini changed %d times, running.ini %d times; %d "
      "temporary files left by the killed saves, cleared by the next ones\n",
      kills, changedSettings, changedRunning, leftovers);
}

}  // namespace
}  // namespace skvread_test
