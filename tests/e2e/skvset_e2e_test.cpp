// The tool as a real process on the simulated driver, driven through the script front-end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "tests/e2e/page_scenarios.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace e2e {
namespace {

using test_support::AnyLineStartsWith;
using test_support::Child;
using test_support::CloseInput;
using test_support::Finish;
using test_support::HasData;
using test_support::Lines;
using test_support::ReadFile;
using test_support::ReadLine;
using test_support::Spawn;
using test_support::Wait;
using test_support::Write;
using test_support::WriteFile;

const char kLoadFailedBox[] =
    "msgbox caption=\"スキャナ設定\" text=\"設定内容の読み込みに失敗しました\" flags=16";
const char kSaveFailedBox[] =
    "msgbox caption=\"スキャナ設定\" text=\"設定内容の書き込みに失敗しました\" flags=16";

// UndefinedBehaviorSanitizer checks a virtual call by probing memory through a pipe, which a
// process out of descriptors cannot make, so a sanitized tool started so reports a fault of
// the check's own.
#if defined(SKV_E2E_SANITIZED)
constexpr bool kDescriptorLimitsTestable = false;
#else
constexpr bool kDescriptorLimitsTestable = true;
#endif

class SkvsetProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the signal ignored, writing to a tool that has already ended gives an error and does
    // not kill the test program. A second instance, for example, may be gone before its script is
    // written.
    signal(SIGPIPE, SIG_IGN);
    alarm(120);  // a hung child must not hang the whole run
    const char* dir = std::getenv("SKV_TEST_BINARY_DIR");
    // A missing variable is a failure, missing binaries only skip the test. Either way the test
    // body does not run, but TearDown does, with nothing in started_.
    ASSERT_NE(dir, nullptr) << "SKV_TEST_BINARY_DIR is not set";
    bin_ = std::string(dir) + "/bin/";
    if (access((bin_ + "skvset").c_str(), X_OK) != 0 ||
        access((bin_ + "skvread").c_str(), X_OK) != 0) {
      GTEST_SKIP() << "bin/skvset or bin/skvread has not been built";
    }
    // Every child gets these. The script front-end takes its commands from standard input and
    // prints what the user would see, which is what the tests read.
    env_ = {{"SKVREAD_HOME", home_.path()},
            {"XDG_RUNTIME_DIR", runtime_.path()},
            {"SKV_FRONTEND", "script"}};
  }
  void TearDown() override {
    // A child left over by a failed check is ended here; reaped ones are no longer ours.
    for (pid_t pid : started_) {
      int status = 0;
      // The result is 0 only for a child that has not ended, and a stopped one counts too. A child
      // that has ended is collected by this call, and one reaped earlier gives -1, so the kill
      // cannot hit a process that has since been given the same number.
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    alarm(0);
  }

  Child Start(const std::vector<std::string>& argv, int sharedOut = -1) {
    // Children started another way would be missing from started_ and could outlive a failed test.
    Child child = Spawn(argv, env_, {.out = sharedOut});
    started_.push_back(child.pid);
    return child;
  }

  Child StartSkvset(int sharedOut = -1) { return Start({bin_ + "skvset"}, sharedOut); }

  // The pid is kept after the process has ended because the journal is searched by it.
  struct Run {
    int status;
    pid_t pid;
    std::string out, err;
  };
  // Runs the tool on a whole script.
  Run RunSkvset(const std::string& script) {
    Child child = StartSkvset();
    // The whole script goes in before any output is read, so scripts have to stay small: with both
    // pipes full, the tool and the test would wait for each other.
    Write(child, script);
    const pid_t pid = child.pid;
    test_support::Finished done = Finish(child);
    return {done.status, pid, done.out, done.err};
  }

  std::string Skvread(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {bin_ + "skvread"};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child = Start(argv);
    // The exit status is not looked at. A console run that fails shows up in the caller's check,
    // as a missing key or line in the text returned here.
    return Finish(child).out;
  }

  // The folder of named objects the tool and the console share under this test's runtime folder.
  std::optional<kernel::ObjectFolder> OpenObjects() const {
    std::string error;
    std::optional<kernel::ObjectFolder> objects =
        kernel::ObjectFolder::Open(runtime_.path() + "/skv", &error);
    // GoogleTest's ASSERT macros work only in functions returning void, so the failure is just
    // recorded here and the callers stop on an empty result themselves.
    EXPECT_TRUE(objects.has_value()) << error;
    return objects;
  }

  // Reads the tool's output up to the sheet it shows; false when the output ends first.
  static bool ReadUntilSheet(const Child& tool) {
    // Reading stops right after the sheet's first line. The control lines behind it stay in the
    // pipe, and the next call passes over them on its way to the next sheet, so the function can
    // be used once per show.
    std::string line;
    while (ReadLine(tool.out, line)) {
      if (line.rfind("window sheet", 0) == 0) {
        return true;
      }
    }
    return false;
  }

  // Starts the tool while this test process holds the read mutex as a reading application
  // would (in reader_); returns once the tool has set its start event, so has come to the wait
  // for the readers.
  void StartWhileReading(Child& tool) {
    std::optional<kernel::ObjectFolder> objects = OpenObjects();
    ASSERT_TRUE(objects.has_value());
    reader_ = kernel::Mutex::Create(*objects, u"SKVRead_Mutex", true);
    ASSERT_NE(reader_, nullptr);
    auto started = kernel::Event::Create(*objects, u"SKVSet_Event", false);
    ASSERT_NE(started, nullptr);
    tool = StartSkvset();
    ASSERT_TRUE(started->Wait(60000)) << "the tool never set its start event";
  }

  std::string HomeFile(const std::string& name) const { return home_.path() + "/" + name; }

  // The driver operations a process called, in journal order ("<time> pid <pid> <op> ...").
  std::vector<std::string> JournalOf(pid_t pid) const {
    // The blanks on both sides make the number match as a whole: pid 12 is not found in a line of
    // pid 123.
    const std::string mark = " pid " + std::to_string(pid) + " ";
    std::vector<std::string> operations;
    for (const std::string& line : Lines(ReadFile(HomeFile("journal.log")))) {
      const size_t at = line.find(mark);
      if (at == std::string::npos) {
        continue;
      }
      const size_t op = at + mark.size();
      // The operation runs up to the next blank: "<time> pid 120 SKVOpen ..." gives SKVOpen. When
      // it is the last word, find returns npos and substr takes the rest of the line.
      operations.push_back(line.substr(op, line.find(' ', op) - op));
    }
    return operations;
  }

  // Writes settings.ini as the driver's defaults with other values for some keys.
  void WriteSettingsWith(const std::map<std::string, std::string>& values) {
    // The file is written anew from the defaults, so values of an earlier call do not carry over.
    // DefaultsWith only replaces lines that are there: a key the defaults do not list changes
    // nothing.
    WriteFile(HomeFile("settings.ini"), DefaultsWith(Skvread({"show", "defaults"}), values));
  }
  void WriteSettingsWithEnables(const std::string& mask) {
    WriteSettingsWith({{"enabledSymbologies", mask}});
  }

  // The value of `key` in the [options] of a settings file.
  static unsigned long OptionIn(const std::string& ini, const std::string& key) {
    for (const std::string& line : Lines(ini)) {
      // The blank after the key keeps a longer key with the same beginning from matching. The
      // first match in the text counts, whatever its section; for the same key in several sections
      // IniValue is the one to use.
      if (line.rfind(key + " ", 0) == 0) {
        // Base 0 takes the notation from the text: "0x0001FFFE" is read as hexadecimal, "25" as
        // decimal. The blank after the equals sign is skipped by stoul.
        return std::stoul(line.substr(line.find('=') + 1), nullptr, 0);
      }
    }
    // The failure is recorded here, so a caller that expects 0 does not pass on a missing key.
    ADD_FAILURE() << "no " << key << " in:\n" << ini;
    return 0;
  }
  static unsigned long EnabledSymbologiesIn(const std::string& ini) {
    return OptionIn(ini, "enabledSymbologies");
  }

  test_support::TempFolder home_{"skv-e2e"};
  test_support::TempFolder runtime_{"skv-e2e"};
  std::string bin_;
  std::map<std::string, std::string> env_;
  std::vector<pid_t> started_;
  std::unique_ptr<kernel::Mutex> reader_;
};

TEST_F(SkvsetProcess, SecondStartEndsAtOnceAndLeavesTheDriverAlone) {
  Child first = StartSkvset();
  Write(first, "show\n");
  ASSERT_TRUE(ReadUntilSheet(first)) << "the first instance never showed its sheet";

  const Run second = RunSkvset("show\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "skvset: the tool is already running; its window is brought forward\n");
  EXPECT_TRUE(JournalOf(second.pid).empty());
  EXPECT_FALSE(JournalOf(first.pid).empty()) << "the journal does not name processes as expected";

  // The first instance is still there and still answers.
  Write(first, "show\n");
  EXPECT_TRUE(ReadUntilSheet(first));
  CloseInput(first);
  EXPECT_EQ(Wait(first), 0);
}

// Many starts at once, each with its input open: one tool runs, every other start ends by itself
// with 0, prints nothing but that the tool is already running and leaves the driver alone.
// SKV_RACE_STARTS sets the number (the long run takes 100).
TEST_F(SkvsetProcess, SimultaneousStartsLeaveExactlyOneRunningTool) {
  const char* count = std::getenv("SKV_RACE_STARTS");
  const int starts = count != nullptr && *count != '\0' ? std::atoi(count) : 12;
  alarm(300);  // a second tool that kept running would keep the others' wait below from ending
  // A gate the starts wait at, opened once all of them exist, so that they race for real.
  const std::string gate = runtime_.path() + "/start-gate";
  const int gateFd = open(gate.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(gateFd, 0);
  ASSERT_EQ(flock(gateFd, LOCK_EX), 0);
  std::map<pid_t, Child> children;
  for (int i = 0; i < starts; ++i) {
    Child child =
        Start({"/bin/sh", "-c", "flock -s \"$1\" true && exec \"$0\"", bin_ + "skvset", gate});
    children.emplace(child.pid, child);
  }
  close(gateFd);
  // Every start but one ends without any input.
  for (int ended = 0; ended < starts - 1; ++ended) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    ASSERT_GT(pid, 0) << "waitpid: " << std::strerror(errno);
    ASSERT_EQ(children.count(pid), 1u);
    Child& child = children.at(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    CloseInput(child);
    EXPECT_EQ(test_support::ReadAll(child.out), "") << "pid " << pid;
    // The running one may not have shown its window yet, so that none is brought forward.
    EXPECT_EQ(test_support::ReadAll(child.err).rfind("skvset: the tool is already running", 0), 0u)
        << "pid " << pid;
    test_support::CloseFd(child.out);
    test_support::CloseFd(child.err);
    EXPECT_TRUE(JournalOf(pid).empty()) << "pid " << pid;
    children.erase(pid);
  }
  ASSERT_EQ(children.size(), 1u);
  Child& running = children.begin()->second;
  EXPECT_EQ(waitpid(running.pid, nullptr, WNOHANG), 0) << "no tool is running";
  Write(running, "show\n");
  EXPECT_TRUE(ReadUntilSheet(running)) << "the running tool shows no sheet";
  CloseInput(running);
  EXPECT_EQ(Wait(running), 0);
  std::printf("%d simultaneous starts: one tool ran, %d ended at once with 0\n", starts,
              starts - 1);
}

TEST_F(SkvsetProcess, WaitsWhileTheConsoleHoldsTheReadMutex) {
  std::optional<kernel::ObjectFolder> objects = OpenObjects();
  ASSERT_TRUE(objects.has_value());
  // The event is created before the tool starts, so that the test already has it open when the
  // tool sets it.
  auto started = kernel::Event::Create(*objects, u"SKVSet_Event", false);
  ASSERT_NE(started, nullptr);

  Child holder = Start({bin_ + "skvread", "hold-read-mutex", "2"});
  CloseInput(holder);
  std::string line;
  // This line proves that the mutex is taken. A tool started before it could get the mutex first
  // and show its sheet.
  ASSERT_TRUE(ReadLine(holder.out, line));
  ASSERT_EQ(line.rfind("holding SKVRead_Mutex", 0), 0u) << line;
  // Stopped, the holder cannot let go while the tool is looked at.
  ASSERT_EQ(kill(holder.pid, SIGSTOP), 0);

  Child tool = StartSkvset();
  Write(tool, "show\n");
  // Only after this event does silence say anything: before it, no output could also mean that the
  // tool is still starting.
  ASSERT_TRUE(started->Wait(60000)) << "the tool never set its start event";
  EXPECT_FALSE(HasData(tool.out)) << "output while the read mutex is held";
  EXPECT_TRUE(JournalOf(tool.pid).empty()) << "settings loaded while the read mutex is held";

  // The holder has to run again before its next line is read, since a stopped process prints
  // nothing and ReadLine would not return.
  ASSERT_EQ(kill(holder.pid, SIGCONT), 0);
  EXPECT_TRUE(ReadUntilSheet(tool)) << "the tool did not go on after the mutex was released";
  ASSERT_TRUE(ReadLine(holder.out, line));
  EXPECT_EQ(line, "released SKVRead_Mutex");
  EXPECT_EQ(Wait(holder), 0);
  CloseInput(tool);
  EXPECT_EQ(Wait(tool), 0);
}

// The same with this test process as the reading application that holds the mutex: the start
// event tells that the tool has reached the handshake.
TEST_F(SkvsetProcess, ShowsNothingUntilAReaderLetsGoOfTheReadMutex) {
  Child tool;
  ASSERT_NO_FATAL_FAILURE(StartWhileReading(tool));
  Write(tool, "show\n");
  EXPECT_FALSE(HasData(tool.out)) << "output while the read mutex is held";
  EXPECT_TRUE(JournalOf(tool.pid).empty()) << "settings loaded while the read mutex is held";
  reader_->Release();
  reader_.reset();

  EXPECT_TRUE(ReadUntilSheet(tool)) << "the tool did not go on after the mutex was released";
  CloseInput(tool);
  EXPECT_EQ(Wait(tool), 0);
}

// A start that ends before the sheet shows nothing and ends with 0, with one line of why on
// standard error.
struct NoWindowCase {
  const char* name;
  std::function<void(const std::string& home)> prepare;
  int openFiles;  // the descriptor limit it starts under, 0 for none
  const char* why;
  std::vector<std::string> journal;  // what the driver was asked
};

void PrintTo(const NoWindowCase& c, std::ostream* os) { *os << c.name; }

class StartWithoutWindow : public SkvsetProcess,
                           public ::testing::WithParamInterface<NoWindowCase> {};

const char kLoadFailedWhy[] =
    "the driver's settings could not be loaded (result -1); skvread check and skvread journal "
    "tell why";

TEST_P(StartWithoutWindow, EndsWithZeroAndSaysWhy) {
  const NoWindowCase& c = GetParam();
  if (c.openFiles > 0 && !kDescriptorLimitsTestable) {
    GTEST_SKIP() << "the sanitizer needs descriptors of its own";
  }
  c.prepare(home_.path());
  std::vector<std::string> argv = {bin_ + "skvset"};
  if (c.openFiles > 0) {
    argv = {"/bin/sh", "-c", "ulimit -n " + std::to_string(c.openFiles) + " && exec \"$0\"",
            bin_ + "skvset"};
  }
  Child child = Start(argv);
  Write(child, "show\nok\n");
  const pid_t pid = child.pid;
  const test_support::Finished run = Finish(child);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_EQ(run.err.rfind("skvset: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
  chmod(home_.path().c_str(), 0700);
  EXPECT_EQ(JournalOf(pid), c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StartWithoutWindow,
    ::testing::Values(
        NoWindowCase{"DamagedSettingsFile",
                     [](const std::string& home) {
                       WriteFile(home + "/settings.ini",
                                 "[options]\nenabledSymbologies = banana\n");
                     },
                     0,
                     kLoadFailedWhy,
                     {"SKVLoadConfigFileEx"}},
        NoWindowCase{"RefusedStateFolder",
                     [](const std::string& home) { chmod(home.c_str(), 0777); },
                     0,
                     kLoadFailedWhy,
                     {}},
        NoWindowCase{"DescriptorLimit", [](const std::string&) {}, 7, "Too many open files", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Too few descriptors to make the read mutex: a reader may hold it, so the tool loads nothing.
TEST_F(SkvsetProcess, ReadMutexThatCannotBeMadeLoadsNothing) {
  if (!kDescriptorLimitsTestable) {
    GTEST_SKIP() << "the sanitizer needs descriptors of its own";
  }
  Child holder = Start({bin_ + "skvread", "hold-read-mutex", "8"});
  CloseInput(holder);
  std::string line;
  ASSERT_TRUE(ReadLine(holder.out, line));
  ASSERT_EQ(line.rfind("holding SKVRead_Mutex", 0), 0u) << line;

  Child tool = Start({"/bin/sh", "-c", "ulimit -n 10 && exec \"$0\"", bin_ + "skvset"});
  Write(tool, "show\nok\n");
  const pid_t pid = tool.pid;
  const test_support::Finished run = Finish(tool);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "skvset: cannot make the mutex SKVRead_Mutex: Too many open files; nothing is loaded "
            "while a reading application may hold it\n");
  EXPECT_TRUE(JournalOf(pid).empty()) << "settings loaded while the read mutex is held";
  EXPECT_EQ(kill(holder.pid, SIGTERM), 0);
  Wait(holder);
}

// Here the load works and the next step fails on the fault set in terminal.ini. Unlike a failed
// load this is told to the user: the box is the whole output, and the exit status is still 0.
// Nothing may be saved after it.
TEST_F(SkvsetProcess, FailingDiscoveryShowsOneMessageAndNoSheet) {
  WriteFile(HomeFile("terminal.ini"), "[faults]\nSKVGetAvailableOptions = -1\n");
  const Run run = RunSkvset("answer ok\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.out), std::vector<std::string>{kLoadFailedBox});
  const std::vector<std::string> calls = JournalOf(run.pid);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SKVGetAvailableOptions"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "SKVSaveConfigFileEx"), calls.end());
}

// The saved mask is the initial one with bit 0 cleared: 0x0001FFFF becomes 0x0001FFFE. The second
// case also has bits 18 and 31 set, which must come through the save unchanged.
struct UntickCase {
  const char* name;
  const char* initialMask;
  unsigned long savedMask;
};

// Without this, GoogleTest prints a parameter as the raw bytes of the struct.
void PrintTo(const UntickCase& c, std::ostream* os) { *os << c.name; }

class UntickCode39 : public SkvsetProcess, public ::testing::WithParamInterface<UntickCase> {};

// One click clears bit 0, OK asks once, and Yes writes the file before the driver is changed. The
// order of the last three journal entries is part of the check: save, learning mode, then all
// options.
TEST_P(UntickCode39, YesSavesAndAppliesTheNewEnables) {
  WriteSettingsWithEnables(GetParam().initialMask);
  const Run run = RunSkvset("click 1013\nok\nanswer yes\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> out = Lines(run.out);
  EXPECT_EQ(std::count(out.begin(), out.end(), kSaveQuestionBox), 1) << run.out;
  EXPECT_EQ(EnabledSymbologiesIn(ReadFile(HomeFile("settings.ini"))), GetParam().savedMask);
  const std::vector<std::string> calls = JournalOf(run.pid);
  const std::vector<std::string> expectedTail = {"SKVSaveConfigFileEx", "SKVSetDecodeLearningMode",
                                                 "SKVSetAllOptions"};
  // Guards the step back by three below, which needs at least as many entries.
  ASSERT_GE(calls.size(), expectedTail.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()), expectedTail);
  // The running driver got the same record.
  EXPECT_EQ(EnabledSymbologiesIn(Skvread({"show", "running"})), GetParam().savedMask);
}

// After a No the question must not come again and nothing may be written or applied, also not
// while the sheet closes. The file is compared as a whole with its earlier content, so even a save
// of the same values in another layout would be noticed.
TEST_P(UntickCode39, NoWritesNothingForTheRestOfTheRun) {
  WriteSettingsWithEnables(GetParam().initialMask);
  const std::string before = ReadFile(HomeFile("settings.ini"));
  const Run run = RunSkvset("click 1013\nok\nanswer no\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> out = Lines(run.out);
  EXPECT_EQ(std::count(out.begin(), out.end(), kSaveQuestionBox), 1) << run.out;
  // The closing quote belongs to the pattern. Without it the save question would match as well,
  // because its caption begins with the same characters.
  EXPECT_FALSE(AnyLineStartsWith(out, "msgbox caption=\"スキャナ設定\"")) << run.out;
  EXPECT_EQ(ReadFile(HomeFile("settings.ini")), before);
  for (const std::string& op : JournalOf(run.pid)) {
    EXPECT_NE(op, "SKVSaveConfigFileEx");
    EXPECT_NE(op, "SKVSetAllOptions");
    EXPECT_NE(op, "SKVSetDecodeLearningMode");
  }
}

// A state file its owner made read-only is not replaced: the tool shows its save failure, the
// file stays as it was, and the journal says why.
TEST_F(SkvsetProcess, WriteProtectedStateFileFailsTheSave) {
  for (const char* name : {"settings.ini", "running.ini"}) {
    SCOPED_TRACE(name);
    WriteSettingsWithEnables("0x0001FFFF");
    if (std::string(name) == "running.ini") {
      WriteFile(HomeFile(name),
                "[running]\nscanningKey = 1\ndecodeLearningMode = 0\n"
                "calibrationCount = 0\ncalibratedAt =\n");
    }
    ASSERT_EQ(chmod(HomeFile(name).c_str(), 0444), 0);
    const std::string before = ReadFile(HomeFile(name));
    const Run run = RunSkvset("click 1013\nok\nanswer yes\nanswer ok\n");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> out = Lines(run.out);
    EXPECT_TRUE(AnyLineStartsWith(out, kSaveFailedBox)) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(HomeFile(name)), before);
    EXPECT_NE(ReadFile(HomeFile("journal.log"))
                  .find(HomeFile(name) + " is not replaced: it is write-protected (mode 444)"),
              std::string::npos);
    ASSERT_EQ(chmod(HomeFile(name).c_str(), 0644), 0);
    std::remove(HomeFile(name).c_str());
  }
}

// Under a file-size limit smaller than the settings file the save fails as a refused write does:
// the failure box, the file as it was and no temporary file left behind, instead of an end by
// SIGXFSZ in the middle of the write.
TEST_F(SkvsetProcess, FileSizeLimitFailsTheSaveAndKeepsTheFilesWhole) {
  WriteSettingsWithEnables("0x0001FFFF");
  const std::string before = ReadFile(HomeFile("settings.ini"));
  ASSERT_GT(before.size(), 2048u) << "the file fits under the limit";
  Child tool = Start({"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\"", bin_ + "skvset"});
  Write(tool, "click 1013\nok\nanswer yes\nanswer ok\nclose\n");
  const test_support::Finished done = Finish(tool);
  EXPECT_EQ(done.status, 0);
  EXPECT_TRUE(AnyLineStartsWith(Lines(done.out), kSaveFailedBox)) << done.out;
  EXPECT_EQ(done.err, "");
  EXPECT_EQ(ReadFile(HomeFile("settings.ini")), before);
  for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A umask without the owner's write bit at the first start: the folders made come out 0700 all
// the same, so this start and the next one save.
TEST_F(SkvsetProcess, OddUmaskAtTheFirstStartLeavesEveryStartSaving) {
  // Both masks take the owner's write bit: a plain mkdir with 0700 would come out as 0500 under
  // either. The second also takes all bits of group and others.
  for (const mode_t mask : {0222, 0277}) {
    const std::string label = mask == 0222 ? "0222" : "0277";
    SCOPED_TRACE("umask " + label);
    const std::string home = home_.path() + "/" + label + "/state";
    const std::string runtime = runtime_.path() + "/" + label;
    // The runtime folder is made here under the normal umask. The state folder and its parent are
    // left for the tool to create, so that two levels are tested.
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    env_["SKVREAD_HOME"] = home;
    env_["XDG_RUNTIME_DIR"] = runtime;
    for (int start = 0; start < 2; ++start) {
      // The umask is inherited by the child at its start but belongs to the whole test process. It
      // is set just for the run and put back at once, so that files the test makes itself are not
      // affected.
      const mode_t previous = umask(mask);
      const Run run = RunSkvset("click 1013\nok\nanswer yes\n");
      umask(previous);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      const std::string settings = ReadFile(home + "/settings.ini");
      // The same click switches the box each time. The first start finds it on and saves bit 0 as
      // 0; the second reads that back and saves it as 1. The 1 therefore needs both saves to have
      // worked.
      EXPECT_EQ(EnabledSymbologiesIn(settings) & 0x1, start == 0 ? 0u : 0x1u) << settings;
    }
    for (const std::string& dir : {home_.path() + "/" + label, home, runtime + "/skv"}) {
      struct stat st {};
      ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
  }
}

// A relative XDG_STATE_HOME names no folder: the tool and the console both keep the driver's
// state under the home, wherever they are started.
TEST_F(SkvsetProcess, RelativeStateHomeIsIgnored) {
  test_support::TempFolder user{"skv-e2e"};
  test_support::TempFolder current{"skv-e2e"};
  env_["SKVREAD_HOME"] = "";
  env_["XDG_STATE_HOME"] = "state";
  env_["HOME"] = user.path();
  const auto inCurrent = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(),
                {"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", current.path()});
    return Start(argv);
  };
  Child tool = inCurrent({bin_ + "skvset"});
  Write(tool, "show\n");
  EXPECT_TRUE(ReadUntilSheet(tool));
  CloseInput(tool);
  EXPECT_EQ(Wait(tool), 0);
  Child console = inCurrent({bin_ + "skvread", "journal"});
  const test_support::Finished journal = Finish(console);
  EXPECT_EQ(journal.status, 0) << journal.err;
  EXPECT_NE(journal.out.find(" pid " + std::to_string(tool.pid) + " "), std::string::npos)
      << journal.out;
  EXPECT_TRUE(std::filesystem::exists(user.path() + "/.local/state/skvread/journal.log"));
  EXPECT_FALSE(std::filesystem::exists(current.path() + "/state"));
}

// A folder of named objects that its owner cannot use ends the start at once, with the reason.
TEST_F(SkvsetProcess, ObjectFolderItsOwnerCannotUseIsRefused) {
  const std::string objects = runtime_.path() + "/skv";
  ASSERT_EQ(mkdir(objects.c_str(), 0500), 0);
  // The mode given to mkdir is reduced by the umask; chmod sets exactly the 0500 that the message
  // below names.
  ASSERT_EQ(chmod(objects.c_str(), 0500), 0);
  const Run run = RunSkvset("show\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(objects + " cannot be used by its owner (mode 500)"), std::string::npos)
      << run.err;
  // Without a journal it is certain that the start ended before any driver operation.
  EXPECT_FALSE(std::filesystem::exists(HomeFile("journal.log")));
}

// The case name becomes part of the test name, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Masks, UntickCode39,
                         ::testing::Values(UntickCase{"AllOn", "0x0001FFFF", 0x0001FFFEul},
                                           UntickCase{"HighBitsKept", "0x8005FFFF", 0x8005FFFEul}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scanner behaviour pages on reduced terminals: what each shows, and the value it changes
// found in settings.ini after a Yes.
struct BehaviourCase {
  const char* name;
  std::string terminal;                       // terminal.ini
  std::map<std::string, std::string> loaded;  // settings.ini: the defaults with these values
  std::string script;
  // Each entry is compared with the beginning of the output lines, so it may stop before the end
  // of a long line.
  std::vector<std::string> shown;              // lines of the page's `show`
  std::string error;                           // part of standard error, or empty for none
  std::map<std::string, unsigned long> saved;  // settings.ini afterwards
};

void PrintTo(const BehaviourCase& c, std::ostream* os) { *os << c.name; }

class BehaviourPages : public SkvsetProcess, public ::testing::WithParamInterface<BehaviourCase> {};

TEST_P(BehaviourPages, ShowWhatTheTerminalOffersAndSaveTheChange) {
  const BehaviourCase& c = GetParam();
  WriteFile(HomeFile("terminal.ini"), c.terminal);
  // Without values no settings file is written, and the tool starts from the driver's defaults.
  if (!c.loaded.empty()) {
    WriteSettingsWith(c.loaded);
  }
  // Each script stops before the sheet is closed; the OK and the Yes are added here. OK asks its
  // question even when no control could be changed, as the case with nothing to set shows, so one
  // question is expected from every case.
  const Run run = RunSkvset(c.script + "ok\nanswer yes\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> out = Lines(run.out);
  for (const std::string& line : c.shown) {
    EXPECT_TRUE(AnyLineStartsWith(out, line)) << line << "\nnot in:\n" << run.out;
  }
  if (c.error.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    // A script command that fails is reported on standard error and the run goes on: the status
    // stays 0 and the commands after it still take effect.
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
  EXPECT_EQ(std::count(out.begin(), out.end(), kSaveQuestionBox), 1) << run.out;
  const std::string settings = ReadFile(HomeFile("settings.ini"));
  // The values also show what happens to settings the terminal does not offer. In ReadKeys 0x0005
  // is loaded while only 0x0003 is available: bit 2 is dropped, the click adds bit 1, and 0x0003
  // is saved.
  for (const auto& [key, value] : c.saved) {
    EXPECT_EQ(OptionIn(settings, key), value) << key;
  }
}

// An option with an empty list in terminal.ini has its control hidden or without items, and its
// setting is kept: readTimeout stays 5, and a gainMode of 128 survives when nothing can be set.
// Lists save the position chosen, not the terminal's value: with 0,128 offered, position 1 is
// saved as 1. In the first case the select on the empty list 1038 gives the expected error, 25 is
// saved as typed, and the typed "x" becomes 0.
const BehaviourCase kBehaviourCases[] = {
    {.name = "ScannerOperation",
     .terminal =
         "[values]\nreadMode = 0,1\nswingAngleMode =\nlaserFocus =\noutputDestination =\n"
         "suffixCode =\ndecodeLevel = -1,5\nreadMethod =\nfilterMode = 0,1,2,3\nreadTimeout =\n",
     .loaded = {},
     .script = "tab 2\nshow\nselect 1032 1\nselect 1072 3\nselect 1038 0\ntype 1043 25\n"
               "type 1042 x\n",
     .shown =
         {"control 1032 list shown at=6,6 sel=0 items=\"単発読み\",\"連続読み\"",
          "control 1083 list hidden at=-1,-1 sel=-1 items=",
          "control 1038 list shown at=6,18 sel=-1 items=",
          "control 1072 list shown at=6,30 sel=0 items=\"ﾌｨﾙﾀ ｵﾌ\",\"ｿﾌﾄﾌｨﾙﾀ ｵﾝ\",\"ﾊｰﾄﾞﾌｨﾙﾀ ｵﾝ\","
          "\"ｿﾌﾄ+ﾊｰﾄﾞﾌｨﾙﾀ ｵﾝ\"",
          "control 1039 static hidden at=69,105 text=\"ﾀｲﾑｱｳﾄ時間\"",
          "control 1044 edit hidden at=70,122 text=\"5\"",
          "control 1062 updown hidden at=82,109 pos=5 range=1,9"},
     .error = "list 1038 has no position 0",
     .saved = {{"readMode", 1},
               {"filterMode", 3},
               {"decodeLevel", 0},
               {"readCount", 25},
               {"verifyCount", 0},
               {"readTimeout", 5}}},
    {.name = "ScannerOperation2",
     .terminal = "[values]\ngainMode = 0,128\ndecoderLearning =\n",
     .loaded = {},
     .script = "tab 3\nshow\nselect 1085 1\n",
     .shown = {"control 1085 list shown at=6,6 sel=0 items=\"ｹﾞｲﾝ ﾓｰﾄﾞ0\",\"ｹﾞｲﾝ ﾓｰﾄﾞ1\"",
               "control 1086 list hidden at=6,18 sel=-1 items=",
               "control 1089 static hidden at=2,9 text=\"設定可能なパラメータはありません\""},
     .error = "",
     .saved = {{"gainMode", 1}, {"decoderLearning", 0}}},
    {.name = "ScannerOperation2NothingToSet",
     .terminal = "[values]\ngainMode =\ndecoderLearning =\n",
     .loaded = {{"gainMode", "128"}},
     .script = "tab 3\nshow\nselect 1085 0\n",
     .shown = {"control 1085 list hidden at=6,6 sel=-1 items=",
               "control 1089 static shown at=2,9 text=\"設定可能なパラメータはありません\""},
     .error = "control 1085 is hidden",
     .saved = {{"gainMode", 128}}},
    {.name = "ReadNotification",
     .terminal = "[values]\nvibrator = 0\n",
     .loaded = {},
     .script = "tab 4\nshow\nselect 1029 2\n",
     .shown =
         {"control 1029 list shown at=6,6 sel=1 items=\"LED ｵﾌ\",\"LED ｵﾝ\",\"LED ｵﾝ (ｴﾗｰ時除く)\"",
          "control 1074 list hidden at=6,30 sel=0 items=\"ﾊﾞｲﾌﾞﾚｰﾀｰ ｵﾌ\",\"ﾊﾞｲﾌﾞﾚｰﾀｰ ｵﾝ\""},
     .error = "",
     .saved = {{"led", 2}, {"buzzer", 1}, {"vibrator", 0}}},
    {.name = "ReadKeys",
     .terminal = "[keys]\navailable = 0x0003\n",
     .loaded = {{"triggerKeys", "0x0005"}},
     .script = "tab 5\nshow\nclick 1076\n",
     .shown = {"control 1075 check shown at=10,17 checked=1 text=\"左ﾄﾘｶﾞｰｷｰ\"",
               "control 1076 check shown at=10,30 checked=0 text=\"右ﾄﾘｶﾞｰｷｰ\"",
               "control 1078 check hidden at=10,43 checked=0 text=\"左ｷｰ\""},
     .error = "",
     .saved = {{"triggerKeys", 0x0003}}},
};

INSTANTIATE_TEST_SUITE_P(Pages, BehaviourPages, ::testing::ValuesIn(kBehaviourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The Others and Version pages on the simulated driver

std::string DriverBox(const std::string& text, int flags) {
  // Builds the line as the front-end prints it, for comparison as a whole. In these tests 16 goes
  // with failures and 64 with successes.
  return "msgbox caption=\"スキャナ設定\" text=\"" + text + "\" flags=" + std::to_string(flags);
}

struct MaintenanceCase {
  const char* name;
  const char* terminalIni;  // "" = the built-in terminal
  const char* script;
  std::vector<std::string> boxes;  // every msgbox line, in order
  std::vector<std::string> calls;  // the driver operations after the start-up's three
  const char* shows = nullptr;     // a line the output must have
  // When set, the output must not have a single sheet line, so the script of such a case may not
  // show the sheet before its action.
  bool sheetCloses = false;
};

void PrintTo(const MaintenanceCase& c, std::ostream* os) { *os << c.name; }

class Maintenance : public SkvsetProcess, public ::testing::WithParamInterface<MaintenanceCase> {};

TEST_P(Maintenance, MessagesAndDriverCalls) {
  const MaintenanceCase& c = GetParam();
  // A line under [faults] makes the named operation fail with the value given: on its own for
  // every call, with "x1" for the first call only, with "after1" for every call but the first. The
  // last form lets the start-up, or the switching off of the keys, succeed and hits the second
  // call.
  if (*c.terminalIni != '\0') {
    WriteFile(HomeFile("terminal.ini"), c.terminalIni);
  }
  const Run run = RunSkvset(c.script);
  EXPECT_EQ(run.status, 0);
  // This holds also for the cases whose sheet is already gone when the last show is read: that
  // command is then no error.
  EXPECT_EQ(run.err, "");
  std::vector<std::string> boxes;
  for (const std::string& line : Lines(run.out)) {
    if (line.rfind("msgbox ", 0) == 0) {
      boxes.push_back(line);
    }
  }
  // The boxes are compared as a complete list, so an additional message fails the case as much as
  // a missing one.
  EXPECT_EQ(boxes, c.boxes) << run.out;
  if (c.shows != nullptr) {
    EXPECT_TRUE(AnyLineStartsWith(Lines(run.out), c.shows)) << run.out;
  }
  EXPECT_EQ(AnyLineStartsWith(Lines(run.out), "window sheet"), !c.sheetCloses) << run.out;
  const std::vector<std::string> calls = JournalOf(run.pid);
  // Guards the step over the three start-up calls. The rest must match exactly, which also catches
  // repeated calls: the Version case enters its page twice and expects the driver to be asked
  // once.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.end()), c.calls);
}

const char kCalibrated[] = "設定が成功しました";
const char kSettingFailed[] = "設定が失敗しました";
// The scanning key is read and switched off before the driver is opened, and put back by the
// second set before the close. A failed calibration goes the same way. When opening fails only the
// calibration is left out; the key is still put back and SKVClose is still called. If the key
// cannot even be read there is nothing to put back, and only the close follows.
const std::vector<std::string> kCalibration = {"SKVGetScanningKey", "SKVSetScanningKey",
                                               "SKVOpen",           "SKVSaveCalibration",
                                               "SKVSetScanningKey", "SKVClose"};
// Opened and closed again without a calibration.
const std::vector<std::string> kCalibrationClosed = {"SKVGetScanningKey", "SKVSetScanningKey",
                                                     "SKVOpen", "SKVSetScanningKey", "SKVClose"};
// The list ends at the step that fails: a failed save leaves the first three, a failed learning
// mode the first four. Two cases differ. After a failed load the learning mode is still read,
// nothing is saved, and the sheet stays open. A failed read of the learning mode does not stop the
// rest, and success is reported.
const std::vector<std::string> kRestore = {"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode",
                                           "SKVSaveConfigFileEx", "SKVSetDecodeLearningMode",
                                           "SKVSetAllOptions"};
// All three are called even when opening and saving both fail. A failing close does not change the
// message of success.
const std::vector<std::string> kLog = {"SKVOpen", "SKVSaveLogFile", "SKVClose"};

// Each script ends with a show: the sheet is still there unless the action closed it.
const MaintenanceCase kMaintenanceCases[] = {
    {.name = "Calibration",
     .terminalIni = "",
     .script = "tab 6\nclick 1047\nkey 231\nkey 229\nanswer ok\nshow\n",
     .boxes = {DriverBox(kCalibrated, 64)},
     .calls = kCalibration},
    {.name = "CalibrationFails",
     .terminalIni = "[faults]\nSKVSaveCalibration = -1\n",
     .script = "tab 6\nclick 1047\nkey 234\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = kCalibration},
    {.name = "CalibrationCannotReadTheKey",
     .terminalIni = "[faults]\nSKVGetScanningKey = -2 x1\n",
     .script = "tab 6\nclick 1047\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = {"SKVGetScanningKey", "SKVClose"}},
    {.name = "CalibrationCannotSwitchTheKeysOff",
     .terminalIni = "[faults]\nSKVSetScanningKey = -2 x1\n",
     .script = "tab 6\nclick 1047\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = {"SKVGetScanningKey", "SKVSetScanningKey", "SKVSetScanningKey", "SKVClose"}},
    {.name = "CalibrationCannotOpen",
     .terminalIni = "[faults]\nSKVOpen = -1\n",
     .script = "tab 6\nclick 1047\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = kCalibrationClosed},
    // The end of the input closes the dialog by its close request, then the sheet.
    {.name = "CalibrationOpenAtTheEnd",
     .terminalIni = "",
     .script = "tab 6\nshow\nclick 1047\n",
     .boxes = {},
     .calls = kCalibrationClosed},
    // The key cannot be put back: the scanning keys stay off, and the user is told.
    {.name = "CalibrationCannotPutTheKeyBack",
     .terminalIni = "[faults]\nSKVSetScanningKey = -5 after1\n",
     .script = "tab 6\nclick 1047\nclose\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = kCalibrationClosed},
    {.name = "CalibrationCannotPutTheKeyBackAfterASuccess",
     .terminalIni = "[faults]\nSKVSetScanningKey = -5 after1\n",
     .script = "tab 6\nclick 1047\nkey 229\nanswer ok\nanswer ok\nshow\n",
     .boxes = {DriverBox(kCalibrated, 64), DriverBox(kSettingFailed, 16)},
     .calls = kCalibration},
    {.name = "CalibrationCannotPutTheKeyBackAtTheEnd",
     .terminalIni = "[faults]\nSKVSetScanningKey = -5 after1\n",
     .script = "tab 6\nshow\nclick 1047\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = kCalibrationClosed},
    {.name = "CalibrationCancelled",
     .terminalIni = "",
     .script = "tab 6\nclick 1047\nclose\nshow\n",
     .boxes = {},
     .calls = kCalibrationClosed},
    {.name = "RestoreDefaults",
     .terminalIni = "",
     .script = "tab 6\nclick 1046\nanswer ok\nshow\n",
     .boxes = {DriverBox("デフォルト設定に戻しました", 64)},
     .calls = kRestore,
     .shows = nullptr,
     .sheetCloses = true},
    // The start-up load runs as usual; the reload fails and the sheet stays.
    {.name = "RestoreDefaultsReloadFails",
     .terminalIni = "[faults]\nSKVLoadConfigFileEx = -1 after1\n",
     .script = "tab 6\nclick 1046\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = {"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode"}},
    {.name = "RestoreDefaultsLearningModeReadFails",
     .terminalIni = "[faults]\nSKVGetDecodeLearningMode = -1 after1\n",
     .script = "tab 6\nclick 1046\nanswer ok\nshow\n",
     .boxes = {DriverBox("デフォルト設定に戻しました", 64)},
     .calls = kRestore,
     .shows = nullptr,
     .sheetCloses = true},
    {.name = "RestoreDefaultsSaveFails",
     .terminalIni = "[faults]\nSKVSaveConfigFileEx = -1\n",
     .script = "tab 6\nclick 1046\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = {"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode", "SKVSaveConfigFileEx"},
     .shows = nullptr,
     .sheetCloses = true},
    {.name = "RestoreDefaultsSetLearningModeFails",
     .terminalIni = "[faults]\nSKVSetDecodeLearningMode = -3\n",
     .script = "tab 6\nclick 1046\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = {"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode", "SKVSaveConfigFileEx",
               "SKVSetDecodeLearningMode"},
     .shows = nullptr,
     .sheetCloses = true},
    {.name = "RestoreDefaultsApplyFails",
     .terminalIni = "[faults]\nSKVSetAllOptions = -5\n",
     .script = "tab 6\nclick 1046\nanswer ok\nshow\n",
     .boxes = {DriverBox(kSettingFailed, 16)},
     .calls = kRestore,
     .shows = nullptr,
     .sheetCloses = true},
    {.name = "DriverLog",
     .terminalIni = "",
     .script = "tab 6\nclick 1073\nanswer ok\nshow\n",
     .boxes = {DriverBox("ログ情報取得しました", 64)},
     .calls = kLog},
    {.name = "DriverLogFails",
     .terminalIni = "[faults]\nSKVSaveLogFile = -1\nSKVOpen = -1\n",
     .script = "tab 6\nclick 1073\nanswer ok\nshow\n",
     .boxes = {DriverBox("ログ情報取得に失敗しました", 16)},
     .calls = kLog},
    {.name = "DriverLogCloseFails",
     .terminalIni = "[faults]\nSKVClose = -1\n",
     .script = "tab 6\nclick 1073\nanswer ok\nshow\n",
     .boxes = {DriverBox("ログ情報取得しました", 64)},
     .calls = kLog},
    {.name = "Version",
     .terminalIni = "[info]\ndriverVersion = Test driver 9\nfirmwareVersion = FW ９\n",
     .script = "tab 7\nshow\ntab 6\ntab 7\nshow\n",
     .boxes = {},
     .calls = {"SKVGetScannerInfo"},
     .shows = "control 1088 static shown at=8,71 text=\"FW ９\""},
    {.name = "VersionWithoutAnswer",
     .terminalIni = "[faults]\nSKVGetScannerInfo = -1\n",
     .script = "tab 7\nshow\n",
     .boxes = {},
     .calls = {"SKVGetScannerInfo"},
     .shows = "control 1087 static shown at=8,45 text=\"Laser Scannerer Driver\""},
};

INSTANTIATE_TEST_SUITE_P(Actions, Maintenance, ::testing::ValuesIn(kMaintenanceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The result is read by the console as a separate process after the tool has ended, so it shows
// what the driver has kept and not what the tool believes. Both values stand on lines that begin
// with a semicolon, which OptionIn and IniValue would not find; hence the comparison of line
// starts.
TEST_F(SkvsetProcess, CalibrationPutsTheScanningKeyBack) {
  WriteFile(HomeFile("terminal.ini"), "[calibration]\nmilliseconds = 300\n");
  const Run run = RunSkvset("tab 6\nclick 1047\nkey 229\nanswer ok\nclose\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> running = Lines(Skvread({"show", "running"}));
  EXPECT_TRUE(AnyLineStartsWith(running, "; scanningKey = 1")) << Skvread({"show", "running"});
  EXPECT_TRUE(AnyLineStartsWith(running, "; calibrationCount = 1")) << Skvread({"show", "running"});
}

struct SignalCase {
  const char* name;
  int sig;  // or kReaderGoes
  bool putBackFails;
  int times = 1;  // sent so many times in a row, a storm
};

// Not a signal sent, but the reader of the tool's output going away.
constexpr int kReaderGoes = 0;

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalWhileCalibrating : public SkvsetProcess,
                               public ::testing::WithParamInterface<SignalCase> {};

// A signal that ends the program while the dialog is open closes the dialog first: the scanning
// key goes back, and a put-back that fails is reported; a storm of them does the same once.
TEST_P(SignalWhileCalibrating, ClosesTheDialogFirst) {
  const SignalCase& c = GetParam();
  if (c.putBackFails) {
    WriteFile(HomeFile("terminal.ini"), "[faults]\nSKVSetScanningKey = -5 after1\n");
  }
  Child tool = StartSkvset();
  Write(tool, "tab 6\nclick 1047\nshow\n");
  std::string line;
  while (ReadLine(tool.out, line) && line.rfind("window dialog", 0) != 0) {
  }
  ASSERT_EQ(line.rfind("window dialog", 0), 0u) << "the dialog did not show";
  EXPECT_TRUE(AnyLineStartsWith(Lines(Skvread({"show", "running"})), "; scanningKey = 0"));
  // Standard input stays open, so that only the signal can end the program.
  const int input = dup(tool.in);
  if (c.sig == kReaderGoes) {
    // The next line the tool prints meets a pipe nobody reads.
    test_support::CloseFd(tool.out);
    Write(tool, "show\n");
  } else {
    for (int i = 0; i < c.times; ++i) {
      ASSERT_EQ(kill(tool.pid, c.sig), 0);  // the tool is not reaped before Finish
    }
  }
  const test_support::Finished done = Finish(tool);
  close(input);
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.err, "");
  const std::string running = Skvread({"show", "running"});
  EXPECT_TRUE(
      AnyLineStartsWith(Lines(running), c.putBackFails ? "; scanningKey = 0" : "; scanningKey = 1"))
      << running;
  std::vector<std::string> boxes;
  for (const std::string& out : Lines(done.out)) {
    if (out.rfind("msgbox ", 0) == 0) {
      boxes.push_back(out);
    }
  }
  EXPECT_EQ(boxes, c.putBackFails ? std::vector<std::string>{DriverBox(kSettingFailed, 16)}
                                  : std::vector<std::string>{})
      << done.out;
  const std::vector<std::string> calls = JournalOf(tool.pid);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"SKVSetScanningKey", "SKVClose"}));
}

const SignalCase kSignalCases[] = {
    {.name = "Sigint", .sig = SIGINT, .putBackFails = false},
    {.name = "Sigterm", .sig = SIGTERM, .putBackFails = false},
    {.name = "Sighup", .sig = SIGHUP, .putBackFails = false},
    {.name = "Sigquit", .sig = SIGQUIT, .putBackFails = false},
    {.name = "SigtermPutBackFails", .sig = SIGTERM, .putBackFails = true},
    {.name = "Sigpipe", .sig = SIGPIPE, .putBackFails = false},
    {.name = "ReaderGoes", .sig = kReaderGoes, .putBackFails = false},
    {.name = "Sigalrm", .sig = SIGALRM, .putBackFails = false},
    {.name = "Sigusr1", .sig = SIGUSR1, .putBackFails = false},
    {.name = "Sigusr2", .sig = SIGUSR2, .putBackFails = false},
    {.name = "Sigxcpu", .sig = SIGXCPU, .putBackFails = false},
    {.name = "Sigvtalrm", .sig = SIGVTALRM, .putBackFails = false},
    {.name = "Sigprof", .sig = SIGPROF, .putBackFails = false},
    {.name = "Sigio", .sig = SIGIO, .putBackFails = false},
    {.name = "Sigpwr", .sig = SIGPWR, .putBackFails = false},
    {.name = "Sigstkflt", .sig = SIGSTKFLT, .putBackFails = false},
    {.name = "Sigrtmin", .sig = SIGRTMIN, .putBackFails = false},
    {.name = "Sigrtmax", .sig = SIGRTMAX, .putBackFails = false},
    {.name = "SigusrPutBackFails", .sig = SIGUSR1, .putBackFails = true},
    {.name = "StormOfSigterm", .sig = SIGTERM, .putBackFails = false, .times = 2000},
    {.name = "StormOfSigrtmin", .sig = SIGRTMIN, .putBackFails = false, .times = 2000},
    {.name = "StormOfSigrtminPutBackFails", .sig = SIGRTMIN, .putBackFails = true, .times = 2000},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileCalibrating, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SignalWhileWaitingForReaders : public SkvsetProcess,
                                     public ::testing::WithParamInterface<SignalCase> {};

// A signal that ends the program while a reading application holds the read mutex ends the start
// at once: the wait gives up, and nothing is loaded or shown.
TEST_P(SignalWhileWaitingForReaders, EndsTheStartAtOnce) {
  Child tool;
  ASSERT_NO_FATAL_FAILURE(StartWhileReading(tool));
  const int input = dup(tool.in);  // so that only the signal can end it
  ASSERT_EQ(kill(tool.pid, GetParam().sig), 0);
  // A tool deaf to the signal would wait for this reader, which holds on.
  pollfd end{tool.out, POLLIN, 0};
  EXPECT_EQ(poll(&end, 1, 10000), 1) << "the tool still waits for the reader";
  reader_.reset();
  close(input);
  const test_support::Finished done = Finish(tool);
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out, "");
  EXPECT_EQ(done.err, "");
  EXPECT_TRUE(JournalOf(tool.pid).empty()) << "settings loaded after the signal";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWaitingForReaders,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM, false},
                                           SignalCase{"Sigint", SIGINT, false},
                                           SignalCase{"Sighup", SIGHUP, false},
                                           SignalCase{"Sigquit", SIGQUIT, false},
                                           SignalCase{"Sigusr1", SIGUSR1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reader of the tool's output is there but reads nothing, so the tool waits to write: a
// signal that ends the program ends it all the same, with status 0.
TEST_F(SkvsetProcess, SignalWhileTheOutputIsFullEndsTheTool) {
  Child tool = StartSkvset();
  std::string shows;
  for (int i = 0; i < 3000; ++i) {
    shows += "show\n";  // far more than the output pipe holds
  }
  Write(tool, shows);
  // Its input holds lines enough, so once the shows come out the tool sleeps only while it
  // waits for room in its output.
  const int capacity = fcntl(tool.out, F_GETPIPE_SZ);
  const std::string statFile = "/proc/" + std::to_string(tool.pid) + "/stat";
  auto sleeping = [&statFile] {
    const std::string stat = ReadFile(statFile);  // "pid (name) state ..."
    return stat.compare(stat.rfind(')') + 2, 1, "S") == 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int held = 0; ioctl(tool.out, FIONREAD, &held) != 0 || held < capacity / 2 || !sleeping();) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the tool never waited to write";
    usleep(10000);
  }
  ASSERT_EQ(kill(tool.pid, SIGTERM), 0);
  int status = -1;
  while (waitpid(tool.pid, &status, WNOHANG) == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline + std::chrono::seconds(10))
        << "the tool still waits to write after SIGTERM";
    usleep(10000);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status 0x" << std::hex << status;
}

// What nothing can catch ends the program with the dialog open: the next start puts the key
// back before it loads anything, also one that has another folder for its named objects.
TEST_F(SkvsetProcess, AKillWhileCalibratingIsMadeGoodByTheNextStart) {
  Child tool = StartSkvset();
  Write(tool, "tab 6\nclick 1047\nshow\n");
  std::string line;
  while (ReadLine(tool.out, line) && line.rfind("window dialog", 0) != 0) {
  }
  ASSERT_EQ(line.rfind("window dialog", 0), 0u) << "the dialog did not show";
  test_support::Kill(tool);
  ASSERT_TRUE(AnyLineStartsWith(Lines(Skvread({"show", "running"})), "; scanningKey = 0"));

  test_support::TempFolder otherRuntime{"skv-e2e"};
  env_["XDG_RUNTIME_DIR"] = otherRuntime.path();
  const Run next = RunSkvset("close\n");
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.err, "");
  const std::string running = Skvread({"show", "running"});
  EXPECT_TRUE(AnyLineStartsWith(Lines(running), "; scanningKey = 1")) << running;
  const std::vector<std::string> calls = JournalOf(next.pid);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
            (std::vector<std::string>{"SKVSetScanningKey", "SKVLoadConfigFileEx"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SKVSetScanningKey"), 1);

  // Made good once: a further start has nothing to put back.
  const Run third = RunSkvset("close\n");
  const std::vector<std::string> thirdCalls = JournalOf(third.pid);
  EXPECT_EQ(std::count(thirdCalls.begin(), thirdCalls.end(), "SKVSetScanningKey"), 0);
  EXPECT_EQ(Skvread({"check"}).find("scanning-key"), std::string::npos);
}

TEST_F(SkvsetProcess, RestoreDefaultsWritesTheTerminalsDefaults) {
  WriteSettingsWithEnables("0x0001FFFF");
  std::string defaults = ReadFile(HomeFile("settings.ini"));
  // Both texts are ten characters long. The mask was written above so that it is certain to be
  // found; on a missing one replace would throw. Since settings.ini itself keeps 0x0001FFFF, the 5
  // found after the run can only come from factory.ini.
  defaults.replace(defaults.find("0x0001FFFF"), 10, "0x00000005");
  WriteFile(HomeFile("factory.ini"), defaults);
  WriteFile(HomeFile("terminal.ini"), "[defaults]\nfile = factory.ini\n");
  const Run run = RunSkvset("tab 6\nclick 1046\nanswer ok\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(EnabledSymbologiesIn(ReadFile(HomeFile("settings.ini"))), 0x5ul);
  EXPECT_EQ(EnabledSymbologiesIn(Skvread({"show", "running"})), 0x5ul);
}

TEST_F(SkvsetProcess, TheDriverLogLandsInTheStateFolder) {
  const Run run = RunSkvset("tab 6\nclick 1073\nanswer ok\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> logs;
  // Only the beginning of the file name is fixed, so the folder is searched for it. Exactly one
  // log may be there, and its first line must carry the pid of this run.
  for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
    if (entry.path().filename().string().rfind("driver-log-", 0) == 0) {
      logs.push_back(entry.path().string());
    }
  }
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(ReadFile(logs[0]).rfind("driver log of process " + std::to_string(run.pid), 0), 0u);
}

TEST_F(SkvsetProcess, CodeOptionsSavesALengthAndAnOutputFormat) {
  // Symbology 9 gets the minimum 41 and the maximum 40, so the change of page is refused with a
  // box. One step up on the maximum makes it 41, which equals the minimum and is accepted.
  const Run run = RunSkvset(
      "tab 1\n"
      "select 1003 9\n"
      "type 1004 41\n"
      "type 1007 40\n"
      // A minimum above the maximum keeps the page until it is put right.
      "tab 0\n"
      "answer ok\n"
      "spin 1066 up\n"
      "select 1049 3\n"
      "show\n"
      "ok\n"
      "answer yes\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> out = Lines(run.out);
  EXPECT_TRUE(AnyLineStartsWith(
      out,
      "msgbox caption=\"ファイル書込エラー\" text=\"設定内容の書き込みに失敗しました\" "
      "flags=16"))
      << run.out;
  // The page number shows that the refused change left the sheet on page 1.
  EXPECT_TRUE(AnyLineStartsWith(out, "window sheet caption=\"スキャナ設定ツール\" page=1"))
      << run.out;
  EXPECT_TRUE(AnyLineStartsWith(
      out, "control 1049 list shown at=10,71 sel=3 items=\"C128 ASCII + E128 ASCII\","))
      << run.out;
  EXPECT_TRUE(AnyLineStartsWith(out, "control 1091 static shown at=49,20 text=\"\"")) << run.out;
  EXPECT_TRUE(AnyLineStartsWith(out, "control 1066 updown shown at=109,41 pos=41 range=1,98"))
      << run.out;
  // The refusal must not use up or repeat the question; it comes once, at the OK.
  EXPECT_EQ(std::count(out.begin(), out.end(), kSaveQuestionBox), 1) << run.out;
  for (const char* file : {"settings.ini", "running.ini"}) {
    const std::string ini = ReadFile(HomeFile(file));
    EXPECT_EQ(IniValue(ini, "symbology.9", "minLength"), "41") << file;
    EXPECT_EQ(IniValue(ini, "symbology.9", "maxLength"), "41") << file;
    // The position chosen in the list was 3, but what is stored is 32. For this symbology the list
    // position and the saved value differ, while for symbology 0 the page scenario finds 3 for
    // position 3.
    EXPECT_EQ(IniValue(ini, "symbology.9", "outputFormat"), "32") << file;
  }
}

// The page scenarios the Windows build runs too (tests/win32/skvset_process_test.cpp).
class Pages : public SkvsetProcess, public ::testing::WithParamInterface<PageScenario> {};

TEST_P(Pages, ShowTheChangeAndFindItInTheSettingsFile) {
  const PageScenario& c = GetParam();
  if (*c.terminal != '\0') {
    WriteFile(HomeFile("terminal.ini"), c.terminal);
  }
  // With no values given there is no settings file before the run, and the one checked afterwards
  // is entirely the tool's work.
  if (!c.settings.empty()) {
    WriteSettingsWith(c.settings);
  }
  const Run run = RunSkvset(c.script);
  ExpectScenarioDone(c, Runtime::kStandIn, run.status, run.out, run.err,
                     ReadFile(HomeFile("settings.ini")), Skvread({"show", "running"}));
}

// A new scenario needs an output file of the same name in the golden folder; ExpectScenarioDone
// fails when it is missing or empty.
INSTANTIATE_TEST_SUITE_P(Each, Pages, ::testing::ValuesIn(PageScenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
