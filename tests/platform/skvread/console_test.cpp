// The skvread console as a process on a private state folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/skvread/skvread.h"
#include "tests/platform/skvread/state_folder.h"
#include "tests/support/child_process.h"

namespace skvread_test {
namespace {

using Result = test_support::Finished;

// Fixture for the console tests. A test makes state in this process, by driver calls or
// hand-written files, then runs the console executable on it as a process of its own and compares
// exit status, standard output and standard error.
class Console : public StateFolder {
 protected:
  void SetUp() override {
    // XDG_RUNTIME_DIR points here, and the XDG standard wants that folder open to its owner alone.
    // The mode is set explicitly because create_directories leaves it to the umask.
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
  }

  Result Run(const std::vector<std::string>& args) {
    // The executable goes first, as argv[0]; Finish then gives back the exit status with both
    // output streams.
    std::vector<std::string> argv = {SKVREAD_CONSOLE};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::Child child = test_support::Spawn(argv);
    return test_support::Finish(child);
  }

  // Has to stay above runtimeEnv_: members are initialised in the order of their declaration, and
  // the variable is set from this path.
  const std::string runtime_ = root_ + "/runtime";
  test_support::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_};
};

TEST_F(Console, ShownRecordsLoadBackAsTheSameRecord) {
  struct Case {
    const char* what;
    std::function<Record()> prepare;  // makes the state and returns the record shown
  };
  const Case cases[] = {
      {"settings",
       [] {
         const Record r = RandomRecord(1);
         EXPECT_EQ(Save(r), SKV_OK);
         return r;
       }},
      {"running",
       [] {
         const Record r = RandomRecord(2);
         EXPECT_EQ(Apply(r), SKV_OK);
         // The scanning key is a running value beside the record. It is set here so that the shown
         // text carries more than the record and still has to load as a settings file.
         EXPECT_EQ(SKVSetScanningKey(4), SKV_OK);
         return r;
       }},
      {"defaults",
       [] {
         Record r{};
         // The empty name asks for the defaults, whatever settings.ini holds.
         EXPECT_EQ(Load(r, u""), SKV_OK);
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a state folder, so the defaults are not shown beside settings or
    // running values that an earlier case left.
    std::filesystem::remove_all(home_);
    const Record expected = c.prepare();
    const Result shown = Run({"show", c.what});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The output goes in unchanged as settings.ini: what `show` prints has to be a complete
    // settings file the driver accepts.
    Write("settings.ini", shown.out);
    // Filled with another record first, so that a load which reports success but writes nothing
    // does not pass.
    Record loaded = RandomRecord(99);
    ASSERT_EQ(Load(loaded), SKV_OK);
    EXPECT_EQ(loaded, expected);
  }
}

TEST_F(Console, ShowRunningAddsTheRunningValues) {
  // Two values that are no part of the option record; `show running` has to print them by name
  // beside it.
  ASSERT_EQ(SKVSetScanningKey(6), SKV_OK);
  ASSERT_EQ(SKVSetDecodeLearningMode(1), SKV_OK);
  const Result shown = Run({"show", "running"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("scanningKey = 6"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("decodeLearningMode = 1"), std::string::npos) << shown.out;
}

TEST_F(Console, ShownTerminalIsTheSameTerminal) {
  // The file sets a few values and one fault only. The [single] section expected below is not in
  // it, so it can appear only if `show` prints the whole terminal, built-in values included.
  Write("terminal.ini",
        "[symbology.2]\nlengths = 3,4\noutputFormats = 1\n[values]\ngainMode = 0,128\n"
        "[faults]\nSKVClose = -4 x1\n");
  const Result shown = Run({"show", "terminal"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("[single]\ncode39 = 1\nnw7 = 1\nitf = 2\n"), std::string::npos)
      << "built-in values are missing";
  // Asked while the hand-written terminal is in force; the profile command below replaces that
  // file.
  Answer before{};
  ASSERT_EQ(Ask(before), SKV_OK);
  // Installed as a profile, the printed terminal answers the same and forces the same.
  const std::string copy = root_ + "/printed.ini";
  test_support::WriteFile(copy, shown.out);
  const Result installed = Run({"profile", copy});
  ASSERT_EQ(installed.status, 0) << installed.err;
  // The profile command copies its source byte for byte.
  EXPECT_EQ(Read("terminal.ini"), shown.out);
  // A fresh folder starts the count of the x1 fault anew, and it holds nothing but the printed
  // terminal, so the answers below come from that file.
  setenv("SKVREAD_HOME", (root_ + "/fresh").c_str(), 1);
  std::filesystem::create_directories(root_ + "/fresh");
  std::filesystem::copy_file(Home("terminal.ini"), root_ + "/fresh/terminal.ini");
  Answer after{};
  ASSERT_EQ(Ask(after), SKV_OK);
  EXPECT_EQ(after.available, before.available);
  EXPECT_EQ(after.lists, before.lists);
  // The first close in this folder meets the fault line that went through `show` and `profile`, so
  // its forced result comes back.
  EXPECT_EQ(SKVClose(), -4);
}

// One state file, or none when file is null, and the finding expected for it. The problem text
// begins with the file name because the test puts the state folder's path in front of it.
struct CheckCase {
  const char* label;
  const char* file;
  std::string text;
  const char* problem;  // expected on stderr, null: no problem
};

// GoogleTest prints a parameter through this function; without it a failing case would be shown as
// raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

class Check : public Console, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Check, ReportsProblemsWithFileAndLine) {
  const CheckCase& c = GetParam();
  if (c.file != nullptr) {
    Write(c.file, c.text);
  }
  const Result r = Run({"check"});
  // A state without problems has to give both exit status 0 and an empty standard error.
  if (c.problem == nullptr) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return;
  }
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(home_ + "/" + c.problem), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    ::testing::Values(
        CheckCase{"FreshFolder", nullptr, "", nullptr},
        CheckCase{"BrokenSettings", "settings.ini", "[options]\nbuzzer = 1\nled\n",
                  "settings.ini:3: malformed line"},
        CheckCase{"BrokenRunning", "running.ini", "[running]\nscanningKey = x\n",
                  "running.ini:2: bad number"},
        CheckCase{"BrokenTerminal", "terminal.ini", "[values]\n\nled = 0,1,2,3,4,5,6,7,8\n",
                  "terminal.ini:3: list led has 9 values"},
        CheckCase{"DefaultsFileWithPath", "terminal.ini", "[defaults]\nfile = ../d.ini\n",
                  "terminal.ini:2: defaults file"},
        // An empty file is no state, whichever of the two it is.
        CheckCase{"EmptySettings", "settings.ini", "", "settings.ini:1: missing section [options]"},
        CheckCase{"EmptyRunning", "running.ini", "", "running.ini:1: missing section [running]"},
        CheckCase{"RunningWithoutAKey", "running.ini",
                  "[running]\nscanningKey = 1\ndecodeLearningMode = 0\n"
                  "calibratedAt =\n",
                  "running.ini:1: missing key \"calibrationCount\" in [running]"},
        // The trigger keys read nothing: a calibration whose put-back never came.
        CheckCase{"ScanningKeysOff", "running.ini",
                  "[running]\nscanningKey = 0\ndecodeLearningMode = 0\n"
                  "calibrationCount = 0\ncalibratedAt =\n",
                  "running.ini: scanningKey is 0: no trigger key reads"},
        CheckCase{"RunningAsTheDriverWritesIt", "running.ini",
                  "[running]\nscanningKey = 1\ndecodeLearningMode = 0\n"
                  "calibrationCount = 0\ncalibratedAt =\n",
                  nullptr},
        // ScannerInfo's text would end at the NUL.
        CheckCase{"NulInAVersion", "terminal.ini",
                  std::string("[info]\ndriverVersion = 1.4\0 beta\n", 33),
                  "terminal.ini:2: driverVersion holds a NUL byte"}),
    [](const auto& info) { return std::string(info.param.label); });

// The platform's records beside the driver's files: one whose process has ended is a finding,
// until a reset removes it; a running process's record is shown and kept.
TEST_F(Console, CheckAndResetSeeTheRecordsOfEndedProcesses) {
  // No driver call has been made yet, so the state folder may not exist, and the record folder
  // lies in it.
  std::filesystem::create_directories(home_);
  const kernel::RecordFolder records(home_);
  // The child writes a record under its own process id and ends without removing it, as a killed
  // process would. _exit keeps it from running the test program's own clean-up.
  const pid_t gone = fork();
  if (gone == 0) {
    std::string ignored;
    _exit(records.Write("left-by-a-kill", 7, &ignored) ? 0 : 1);
  }
  int status = 0;
  // The wait also reaps the child: until then its process id would still exist as a zombie and the
  // record would seem to belong to a live process.
  ASSERT_EQ(waitpid(gone, &status, 0), gone);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string error;
  ASSERT_TRUE(records.Write("held-by-this-test", 3, &error)) << error;
  // Lacks what a record written by RecordFolder holds, so `check` has to call it damaged rather
  // than name a process for it.
  Write("damaged.record", "value = 3\n");

  // `check` lists all three records on standard output; only the findings, the ended process and
  // the damaged file, go to standard error and make the status nonzero.
  const Result checked = Run({"check"});
  EXPECT_NE(checked.status, 0);
  const std::string pid = std::to_string(gone);
  EXPECT_NE(checked.out.find("left-by-a-kill.record: 7 of process " + pid + ", which has ended"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.err.find(Home("left-by-a-kill.record") + ": left by process " + pid +
                             ", which has ended: the next start of skvset acts on it"),
            std::string::npos)
      << checked.err;
  EXPECT_NE(checked.out.find("held-by-this-test.record: 3 of process " + std::to_string(getpid()) +
                             ", which runs"),
            std::string::npos)
      << checked.out;
  EXPECT_EQ(checked.err.find("held-by-this-test"), std::string::npos) << checked.err;
  EXPECT_NE(checked.out.find("damaged.record: damaged"), std::string::npos) << checked.out;
  EXPECT_NE(checked.err.find(Home("damaged.record") + " is damaged"), std::string::npos)
      << checked.err;

  const Result reset = Run({"reset"});
  EXPECT_EQ(reset.status, 0) << reset.err;
  // The damaged record goes with the one of the ended process. The record of this test stays,
  // since its process still runs.
  EXPECT_EQ(records.Names(), std::vector<std::string>{"held-by-this-test"});
  const Result after = Run({"check"});
  EXPECT_EQ(after.status, 0) << after.err;
}

// Texts of hand-written files reach the terminal that shows them escaped, as in the journal.
TEST_F(Console, ShowEscapesControlBytes) {
  struct Case {
    const char* file;
    std::string text;
    const char* what;
    const char* shown;
  };
  const Case cases[] = {
      {"terminal.ini", "[info]\ndriverVersion = A\x1b[2JB\x07\tC\n", "terminal",
       "driverVersion = A\\x1B[2JB\\x07\\x09C\n"},
      {"running.ini",
       "[running]\nscanningKey = 1\ndecodeLearningMode = 0\ncalibrationCount = 1\n"
       "calibratedAt = \x1b]0;title\x07\n",
       "running", "; calibratedAt = \\x1B]0;title\\x07\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each control byte has to come out as \x and two upper-case hex digits, the tab as \x09 as
    // well, while printable bytes around it stay: ESC [2J becomes \x1B[2J.
    Write(c.file, c.text);
    const Result shown = Run({"show", c.what});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find(c.shown), std::string::npos) << shown.out;
    // The line end is the one control byte allowed. The cast to unsigned char keeps bytes above
    // 0x7F from turning negative and failing the comparison with 0x20.
    for (char ch : shown.out) {
      EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F))
          << static_cast<int>(ch);
    }
  }
}

TEST_F(Console, CheckFindsDefaultsTheTerminalDoesNotOffer) {
  // The list offers just 0 for the buzzer while the built-in default is 1, so a terminal file that
  // is valid by itself still gives a finding.
  Write("terminal.ini", "[values]\nbuzzer = 0\n");
  const Result r = Run({"check"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("built-in defaults: [options] buzzer 1 is not offered"), std::string::npos)
      << r.err;
}

TEST_F(Console, ProfileRefusesABrokenTerminal) {
  const std::string source = root_ + "/profile.ini";
  test_support::WriteFile(source, "[faults]\nSKVFly = -1\n");
  const Result r = Run({"profile", source});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(source + ":2: unknown operation"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Home("terminal.ini")));
}

struct ProfileCase {
  const char* label;
  size_t driverVersionLength;
  const char* problem;  // expected on stderr, null: installed
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.label; }

class Profile : public Console, public ::testing::WithParamInterface<ProfileCase> {};

// A version text of up to 128 characters is installed; a longer one is refused with its line and
// installs nothing.
TEST_P(Profile, TakesVersionTextsOfTheirSlotsLength) {
  const ProfileCase& c = GetParam();
  const std::string source = root_ + "/profile.ini";
  const std::string text =
      "[info]\nfirmwareVersion = F\ndriverVersion = " + std::string(c.driverVersionLength, 'v') +
      "\n";
  test_support::WriteFile(source, text);
  const Result r = Run({"profile", source});
  if (c.problem == nullptr) {
    EXPECT_EQ(r.status, 0) << r.err;
    // An accepted profile is installed as it stands, not written anew from its parsed values.
    EXPECT_EQ(Read("terminal.ini"), text);
    return;
  }
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(source + ":3: " + c.problem), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Home("terminal.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    VersionLengths, Profile,
    ::testing::Values(ProfileCase{"Of127", 127, nullptr}, ProfileCase{"Of128", 128, nullptr},
                      ProfileCase{"Of129", 129, "driverVersion is longer than 128 characters"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Console, ResetRemovesTheStateFiles) {
  // These calls leave settings.ini, running.ini, a driver log and the journal for the reset to
  // remove.
  ASSERT_EQ(Save(RandomRecord(1)), SKV_OK);
  ASSERT_EQ(SKVSetScanningKey(2), SKV_OK);
  ASSERT_EQ(SKVSaveLogFile(), SKV_OK);
  // Temporary files of a process that is gone, and the journal moved aside; those of a running
  // process (this one) or of no process stay.
  const pid_t gone = fork();
  if (gone == 0) {
    _exit(0);
  }
  // Reaped, so that the process id in the next file's name belongs to no process.
  waitpid(gone, nullptr, 0);
  Write(".settings.ini.tmp-" + std::to_string(gone) + "-abcdef", "half");
  const std::string running = ".running.ini.tmp-" + std::to_string(getpid()) + "-abcdef";
  Write(running, "half");
  Write(".running.ini.tmp-ghijkl", "half");
  Write("journal.log.1", "old\n");
  const Result r = Run({"reset"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(home_)) {
    left.push_back(entry.path().filename().string());
  }
  std::vector<std::string> kept = {".lock", ".running.ini.tmp-ghijkl", running};
  // A folder is listed in no particular order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
  // The load falls back on the defaults, which shows that the saved record went with its file.
  Record r2{};
  EXPECT_EQ(Load(r2), SKV_LOADED_DEFAULTS);
}

// Resets in a loop beside saves and applies of other processes: none of them fails.
TEST_F(Console, ResetBesideRunningSavesNeverFailsOne) {
  ASSERT_EQ(Save(RandomRecord(1)), SKV_OK);
  std::vector<pid_t> savers;
  // Forty children with five rounds of a save and an apply each. Seeds step by 8, more than the
  // rounds, so no two children write the same record: child 0 uses 0 to 4, child 1 uses 8 to 12.
  for (uint32_t i = 0; i < 40; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      int failures = 0;
      for (uint32_t round = 0; round < 5; ++round) {
        failures += Save(RandomRecord(i * 8 + round)) != SKV_OK;
        failures += Apply(RandomRecord(i * 8 + round)) != SKV_OK;
      }
      // At most 10 failures per child, which fits the 8 bits of an exit status.
      _exit(failures);
    }
    savers.push_back(child);
  }
  int failures = 0;
  int resets = 0;
  // Resets go on until the last child has been reaped; WNOHANG keeps the loop from waiting for a
  // child, so resets and saves keep overlapping.
  while (!savers.empty()) {
    const Result r = Run({"reset"});
    EXPECT_EQ(r.status, 0) << r.err;
    ++resets;
    for (auto it = savers.begin(); it != savers.end();) {
      int status = 0;
      if (waitpid(*it, &status, WNOHANG) == *it) {
        // A child ended by a signal counts 100, more than the 10 any child can report itself, so a
        // crash is told from failed calls.
        failures += WIFEXITED(status) ? WEXITSTATUS(status) : 100;
        // erase returns the next element, hence no increment on this path.
        it = savers.erase(it);
      } else {
        ++it;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "over " << resets << " resets";
}

// On a full disk (here the file size limit of a child) a journal line is written whole or not
// at all, and `skvread check` says that lines were lost until a reset; a line cut some other way
// (a process killed half-way) leaves the next line a line of its own.
TEST_F(Console, JournalLineIsWrittenWholeOrNotAtAll) {
  for (uint32_t key = 0; key < 8; ++key) {
    ASSERT_EQ(SKVSetScanningKey(key), SKV_OK);
  }
  const std::string before = Read("journal.log");
  // The limit is set in a child because it holds for a whole process and would also stop the later
  // writes of this one.
  const pid_t child = fork();
  if (child == 0) {
    // By default SIGXFSZ would kill the child at the limit; ignored, it lets the write fail with
    // an error the driver has to handle.
    signal(SIGXFSZ, SIG_IGN);
    // Room for 10 bytes more, less than any journal line, so a plain append could leave a piece of
    // the line. The call itself must still return SKV_OK: a lost journal line does not fail the
    // operation.
    const rlimit limit{before.size() + 10, RLIM_INFINITY};
    uint32_t key = 0;
    _exit(setrlimit(RLIMIT_FSIZE, &limit) == 0 && SKVGetScanningKey(&key) == SKV_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Not even those 10 bytes may remain.
  EXPECT_EQ(Read("journal.log"), before);
  Result r = Run({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("journal: lines could not be written"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(Home("journal.log") + ": 1 lines could not be written, the last at "),
            std::string::npos)
      << r.err;

  // No line end follows this text, so the next writer has to end the cut line before it adds its
  // own.
  const std::string cut = "2026-12-22T10:00:00.000Z pid 1 SKVGetScann";
  test_support::WriteFile(Home("journal.log"), before + cut);
  ASSERT_EQ(SKVSetScanningKey(9), SKV_OK);
  const std::vector<std::string> lines = Lines(Read("journal.log"));
  ASSERT_GE(lines.size(), 2u);
  // The cut line stands alone, just before the new one.
  EXPECT_EQ(lines[lines.size() - 2], cut);
  EXPECT_NE(lines.back().find(" SKVSetScanningKey key=9 -> 0"), std::string::npos) << lines.back();
  // The new line starts with its own year, not behind the remains of the old one.
  EXPECT_EQ(lines.back().rfind("20", 0), 0u) << lines.back();

  // The journal this process holds open is gone with the reset: its next line starts a new one.
  ASSERT_EQ(Run({"reset"}).status, 0);
  // The note about lost lines went with the reset as well, so `check` is content again.
  r = Run({"check"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(SKVSetScanningKey(10), SKV_OK);
  EXPECT_NE(LastJournalLine().find(" SKVSetScanningKey key=10 -> 0"), std::string::npos);
}

TEST_F(Console, JournalPrintsTheJournal) {
  ASSERT_EQ(SKVSetScanningKey(12), SKV_OK);
  const Result r = Run({"journal"});
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("SKVSetScanningKey key=12 -> 0"), std::string::npos) << r.out;
}

// A journal of any size is read: a long one left from before is moved aside by the next call,
// and both files come out oldest first; nothing in them reaches the terminal unescaped.
TEST_F(Console, JournalPrintsBothFilesOfALongJournalEscaped) {
  std::string old = "hostile \x1b]0;title\x07 line\n";
  // Adds numbered lines until the text reaches 5 MiB, long enough for the next driver call to move
  // the file aside.
  for (int i = 0; old.size() < (5u << 20); ++i) {
    old += "old line " + std::to_string(i) + "\n";
  }
  Write("journal.log", old);
  // Moves the long file to the old journal and writes this call's line into a new one.
  ASSERT_EQ(SKVSetScanningKey(12), SKV_OK);
  const Result r = Run({"journal"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.back().find("SKVSetScanningKey key=12 -> 0"), std::string::npos);
  const std::vector<std::string> oldLines = Lines(old);
  // The last old line stands directly before the new one, so nothing is lost or swapped where the
  // two files meet.
  EXPECT_EQ(lines[lines.size() - 2], oldLines.back());
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  // The old journal is 5 MiB: its newest 4 MiB are shown, from a line's start.
  EXPECT_GT(r.out.size(), 3u << 20);
  // Starting with the full prefix shows that the cut was moved to the start of a line.
  EXPECT_EQ(r.out.rfind("old line ", 0), 0u) << r.out.substr(0, 80);
}

TEST_F(Console, RefusedStateFolderOrJournalIsReportedWithTheReason) {
  struct Case {
    const char* label;
    std::function<void()> prepare;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"folder open to everyone",
       [this] { std::filesystem::permissions(home_, std::filesystem::perms::all); },
       "can be written by other users (mode 777)"},
      {"folder its owner cannot write in",
       [this] {
         std::filesystem::permissions(
             home_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       "cannot be used by its owner (mode 500)"},
      {"symlinked journal",
       [this] {
         test_support::WriteFile(root_ + "/elsewhere", "x\n");
         // The target is an ordinary readable file, so the link itself has to be the reason for
         // the refusal.
         std::filesystem::create_symlink(root_ + "/elsewhere", Home("journal.log"));
       },
       "journal.log: cannot read the file: it is a symbolic link"},
      {"folder as the old journal",
       [this] { std::filesystem::create_directory(Home("journal.log.1")); },
       "journal.log.1: cannot read the file: it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(home_);
    // The link's target lies outside the state folder, so removing that folder does not remove it.
    std::filesystem::remove(root_ + "/elsewhere");
    // Makes the state folder with a valid, empty terminal before the case spoils one thing in it.
    Write("terminal.ini", "");
    c.prepare();
    const Result r = Run({"check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}

TEST_F(Console, CheckQuotesALongValueCutShort) {
  // Three million digits and an x make the 3000001 characters of the message, which quotes the
  // first 64 and gives the length in place of the rest.
  Write("settings.ini", "[options]\nbuzzer = " + std::string(3'000'000, '1') + "x\n");
  const Result r = Run({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"" + std::string(64, '1') + "\"... (3000001 characters)"),
            std::string::npos)
      << r.err.substr(0, 300);
  // A bound on the whole output, so that the value is not printed in full somewhere else either.
  EXPECT_LT(r.err.size(), 1000u);
}

TEST_F(Console, UsageErrorsExitWithTwo) {
  // No command, an unknown one, wrong or surplus arguments, missing arguments and numbers that are
  // no time. Status 2 keeps wrong usage apart from the 1 of a finding or a timeout.
  const std::vector<std::vector<std::string>> cases = {{},
                                                       {"frob"},
                                                       {"show", "everything"},
                                                       {"show", "settings", "twice"},
                                                       {"check", "x"},
                                                       {"profile"},
                                                       {"hold-read-mutex"},
                                                       {"wait-event", "soon"},
                                                       {"wait-event", "-1"}};
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

TEST_F(Console, ErrorsGoToStandardErrorWithFileAndLine) {
  Write("settings.ini", "[options]\nreadMode = 300\n");
  const Result r = Run({"show", "settings"});
  EXPECT_EQ(r.status, 1);
  // Nothing is printed before the file has been read whole, so output sent to a file does not end
  // up holding half a record.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(Home("settings.ini") + ":2: "), std::string::npos) << r.err;
}

TEST_F(Console, HoldReadMutexOwnsItAndLetsGo) {
  // Held for 0 seconds: the command still has to take the mutex, say so, release it and say that
  // too.
  const Result r = Run({"hold-read-mutex", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_NE(lines[0].find("holding"), std::string::npos);
  EXPECT_NE(lines[1].find("released"), std::string::npos);
  // Free again afterwards.
  std::string error;
  const auto folder = kernel::ObjectFolder::OpenDefault(&error);
  ASSERT_TRUE(folder.has_value()) << error;
  EXPECT_NE(kernel::Mutex::Create(*folder, u"SKVRead_Mutex", true), nullptr);
}

TEST_F(Console, WaitEventTellsWhetherTheEventWasSet) {
  // Nobody sets the event, so the command gives up after 50 ms; the status tells a timeout from an
  // event that was set.
  const Result quiet = Run({"wait-event", "0.05"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "timeout\n");

  std::string error;
  const auto folder = kernel::ObjectFolder::OpenDefault(&error);
  ASSERT_TRUE(folder.has_value()) << error;
  auto event = kernel::Event::Create(*folder, u"SKVSet_Event", false);
  ASSERT_NE(event, nullptr);
  // Set before the console starts, so its wait finds the event already set. The 30 seconds are an
  // upper bound for a slow machine and are not waited out.
  event->Set();
  const Result set = Run({"wait-event", "30"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "set\n");
}

}  // namespace
}  // namespace skvread_test
