// The driver on state folders and files that are not as it makes them: open to others, links,
// FIFOs, write-protected files, leftovers of killed saves, a long journal, hostile texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/skvread/skvread.h"
#include "platform/skvread/store.h"
#include "tests/platform/skvread/state_folder.h"

namespace skvread_test {
namespace {

namespace fs = std::filesystem;

// Runs `op` in a child process with a few seconds to finish, so that a driver that blocks on a
// FIFO fails the case instead of hanging the run. nullopt when the child gave no result.
std::optional<int32_t> InChild(const std::function<int32_t()>& op) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe";
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    alarm(10);
    const int32_t result = op();
    _exit(write(fds[1], &result, sizeof result) == sizeof result ? 0 : 1);
  }
  close(fds[1]);
  int32_t result = 0;
  const ssize_t n = read(fds[0], &result, sizeof result);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (n != static_cast<ssize_t>(sizeof result)) {
    ADD_FAILURE() << "the operation did not finish: "
                  << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                          : "exit status " + std::to_string(WEXITSTATUS(status)));
    return std::nullopt;
  }
  return result;
}

// A process id that no process has: a child's, once it has been waited for.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) {
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  return child;
}

int32_t SaveSettings() { return Save(RandomRecord(7)); }
int32_t LoadSettings() {
  Record r{};
  return Load(r);
}
int32_t ApplyRecord() { return Apply(RandomRecord(8)); }

// The test's folders as the cases see them.
struct Folder {
  std::string root;
  std::string home;
  std::string Home(const std::string& name) const { return home + "/" + name; }
  void MakeHome(fs::perms mode) const {
    fs::create_directories(home);
    fs::permissions(home, mode);
  }
  // A file outside the state folder that links in it point at.
  std::string Outside(const std::string& text) const {
    const std::string path = root + "/outside.txt";
    test_support::WriteFile(path, text);
    return path;
  }
  std::string OutsideText() const { return test_support::ReadFile(root + "/outside.txt"); }
};

class StateFiles : public StateFolder {
 protected:
  const Folder folder{root_, home_};
};

struct OddCase {
  const char* label;
  std::function<void(const Folder&)> prepare;
  std::function<int32_t()> operation;
  int32_t result;
  const char* journal;  // in the operation's journal line; null: no line may be written
  std::function<void(const Folder&)> afterwards;  // what must be left on disk
};

void PrintTo(const OddCase& c, std::ostream* os) { *os << c.label; }

class OddStates : public StateFiles, public ::testing::WithParamInterface<OddCase> {};

TEST_P(OddStates, DriverRefusesOrKeepsAsPromised) {
  const OddCase& c = GetParam();
  c.prepare(folder);
  // Read only when it is a file: the test must not block on a FIFO either.
  const auto journalText = [this] {
    return fs::is_regular_file(fs::symlink_status(Home("journal.log"))) ? Read("journal.log") : "";
  };
  const std::string journalBefore = journalText();
  const std::optional<int32_t> result = InChild(c.operation);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, c.result);
  const std::string journal = journalText();
  if (c.journal == nullptr) {
    EXPECT_EQ(journal, journalBefore) << "a journal line was written";
  } else {
    const std::string line = LastJournalLine();
    EXPECT_NE(line.find(c.journal), std::string::npos) << line;
  }
  c.afterwards(folder);
}

// `op` twice in one process, `file` made read-only between the two: what the driver keeps of
// the file it wrote must not hide that the second, writing the same bytes, cannot replace it.
std::function<int32_t()> TwiceWithReadOnlyBetween(const char* file, int32_t (*op)()) {
  return [file, op] {
    if (op() != SKV_OK) {
      return INT32_MIN;  // no result a case expects
    }
    fs::permissions(std::string(std::getenv("SKVREAD_HOME")) + "/" + file, fs::perms::owner_read);
    return op();
  };
}

// What must be left: settings.ini, or running.ini's record, as the driver wrote RandomRecord(seed).
std::function<void(const Folder&)> SettingsHold(int seed) {
  return [seed](const Folder&) {
    Record r{};
    EXPECT_EQ(Load(r), SKV_OK);
    EXPECT_EQ(r, RandomRecord(seed));
  };
}
std::function<void(const Folder&)> RunningHolds(int seed) {
  return [seed](const Folder& f) {
    skvread::RunningState running;
    skvread::Problem problem;
    ASSERT_TRUE(skvread::LoadRunning(f.home, &running, &problem)) << problem.Text();
    EXPECT_EQ(running.options, RandomRecord(seed));
  };
}

void NothingWritten(const Folder& f) {
  EXPECT_FALSE(fs::exists(f.Home("settings.ini")));
  EXPECT_FALSE(fs::exists(f.Home("running.ini")));
  EXPECT_FALSE(fs::exists(f.Home("journal.log")));
}

std::vector<OddCase> OddCases() {
  const auto folder = [](fs::perms mode) { return [mode](const Folder& f) { f.MakeHome(mode); }; };
  const fs::perms mine = fs::perms::owner_all;
  // A state folder with `name` as a FIFO, or as a link to a file outside holding `text`.
  const auto fifo = [](const char* name) {
    return [name](const Folder& f) {
      f.MakeHome(fs::perms::owner_all);
      ASSERT_EQ(mkfifo(f.Home(name).c_str(), 0600), 0);
    };
  };
  const auto link = [](const char* name, const char* text) {
    return [name, text](const Folder& f) {
      f.MakeHome(fs::perms::owner_all);
      fs::create_symlink(f.Outside(text), f.Home(name));
    };
  };
  return {
      {"FolderMode777", folder(fs::perms::all), SaveSettings, SKV_ERROR_FILE, nullptr,
       NothingWritten},
      {"FolderWritableByGroup", folder(mine | fs::perms::group_all), ApplyRecord, SKV_ERROR_FILE,
       nullptr, NothingWritten},
      {"FolderWritableByOthers", folder(mine | fs::perms::others_write | fs::perms::others_exec),
       SaveSettings, SKV_ERROR_FILE, nullptr, NothingWritten},
      {"FolderItsOwnerCannotWriteIn", folder(fs::perms::owner_read | fs::perms::owner_exec),
       SaveSettings, SKV_ERROR_FILE, nullptr, NothingWritten},
      {"FolderReadableByOthersIsFine",
       folder(mine | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
              fs::perms::others_exec),
       SaveSettings, SKV_OK, "SKVSaveConfigFileEx file=settings.ini",
       [](const Folder& f) { EXPECT_TRUE(fs::is_regular_file(f.Home("settings.ini"))); }},
      {"SymlinkedJournal", link("journal.log", "not a journal\n"), SaveSettings, SKV_ERROR_FILE,
       nullptr,
       [](const Folder& f) {
         EXPECT_EQ(f.OutsideText(), "not a journal\n");
         EXPECT_TRUE(fs::is_symlink(f.Home("journal.log")));
         EXPECT_FALSE(fs::exists(f.Home("settings.ini")));
       }},
      {"FifoAsJournal", fifo("journal.log"), SaveSettings, SKV_ERROR_FILE, nullptr,
       [](const Folder& f) {
         EXPECT_EQ(fs::status(f.Home("journal.log")).type(), fs::file_type::fifo);
         EXPECT_FALSE(fs::exists(f.Home("settings.ini")));
       }},
      {"SymlinkedLock", link(".lock", "not a lock\n"), SaveSettings, SKV_ERROR_FILE,
       ".lock: it is a symbolic link",
       [](const Folder& f) {
         EXPECT_EQ(f.OutsideText(), "not a lock\n");
         EXPECT_FALSE(fs::exists(f.Home("settings.ini")));
       }},
      {"FifoAsSettingsIsNotRead", fifo("settings.ini"), LoadSettings, SKV_ERROR_FILE,
       "settings.ini: cannot read the file: it is a FIFO",
       [](const Folder& f) {
         EXPECT_EQ(fs::status(f.Home("settings.ini")).type(), fs::file_type::fifo);
       }},
      {"FifoAsSettingsIsNotReplaced", fifo("settings.ini"), SaveSettings, SKV_ERROR_FILE,
       "settings.ini is not replaced: it is a FIFO",
       [](const Folder& f) {
         EXPECT_EQ(fs::status(f.Home("settings.ini")).type(), fs::file_type::fifo);
         EXPECT_TRUE(TemporaryFiles(f.home).empty());
       }},
      {"SymlinkedSettingsIsNotFollowedByALoad", link("settings.ini", "[options]\n"), LoadSettings,
       SKV_ERROR_FILE, "settings.ini: cannot read the file: it is a symbolic link",
       [](const Folder& f) { EXPECT_TRUE(fs::is_symlink(f.Home("settings.ini"))); }},
      {"SymlinkedSettingsIsReplacedByASave", link("settings.ini", "target\n"), SaveSettings, SKV_OK,
       "SKVSaveConfigFileEx file=settings.ini",
       [](const Folder& f) {
         EXPECT_EQ(f.OutsideText(), "target\n");
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.Home("settings.ini"))));
         Record r{};
         EXPECT_EQ(Load(r), SKV_OK);
         EXPECT_EQ(r, RandomRecord(7));
       }},
      {"DriverLogWithoutItsJournalLines",
       [](const Folder& f) {
         f.MakeHome(fs::perms::owner_all);
         fs::create_directory(f.Home("journal.log.1"));
       },
       [] { return SKVSaveLogFile(); }, SKV_ERROR_FILE,
       "no log written, its journal lines cannot be read: ",
       [](const Folder& f) {
         for (const auto& entry : fs::directory_iterator(f.home)) {
           EXPECT_NE(entry.path().filename().string().rfind("driver-log-", 0), 0u) << entry.path();
         }
       }},
      {"ReadOnlySettings",
       [](const Folder& f) {
         ASSERT_EQ(Save(RandomRecord(1)), SKV_OK);
         fs::permissions(f.Home("settings.ini"), fs::perms::owner_read | fs::perms::group_read);
       },
       SaveSettings, SKV_ERROR_FILE,
       "settings.ini is not replaced: it is write-protected (mode 440)", SettingsHold(1)},
      {"ReadOnlyRunning",
       [](const Folder& f) {
         ASSERT_EQ(Apply(RandomRecord(2)), SKV_OK);
         fs::permissions(f.Home("running.ini"), fs::perms::owner_read);
       },
       ApplyRecord, SKV_ERROR_FILE, "running.ini is not replaced: it is write-protected (mode 400)",
       RunningHolds(2)},
      {"SettingsMadeReadOnlyAfterTheSameSave",
       [](const Folder& f) { f.MakeHome(fs::perms::owner_all); },
       TwiceWithReadOnlyBetween("settings.ini", SaveSettings), SKV_ERROR_FILE,
       "settings.ini is not replaced: it is write-protected (mode 400)", SettingsHold(7)},
      {"RunningMadeReadOnlyAfterTheSameApply",
       [](const Folder& f) { f.MakeHome(fs::perms::owner_all); },
       TwiceWithReadOnlyBetween("running.ini", ApplyRecord), SKV_ERROR_FILE,
       "running.ini is not replaced: it is write-protected (mode 400)", RunningHolds(8)},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, OddStates, ::testing::ValuesIn(OddCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Under any umask the folders the driver makes are 0700 and its files 0600, so that its next
// calls, in this process or another, find them as it left them.
TEST_F(StateFiles, FoldersAndFilesGetTheirModesWhateverTheUmask) {
  for (const mode_t mask : {00, 0222, 0277, 0377}) {
    char label[16];
    std::snprintf(label, sizeof label, "%04o", static_cast<unsigned>(mask));
    SCOPED_TRACE(std::string("umask ") + label);
    const std::string top = root_ + "/umask" + label;
    const std::string home = top + "/a/home";
    test_support::ScopedEnv env("SKVREAD_HOME", home);
    const std::optional<int32_t> made = InChild([mask] {
      umask(mask);
      const int32_t results[] = {Save(RandomRecord(1)), Apply(RandomRecord(2)), SKVSaveLogFile()};
      for (const int32_t result : results) {
        if (result != SKV_OK) {
          return result;
        }
      }
      return Save(RandomRecord(3));
    });
    EXPECT_EQ(made, SKV_OK);
    for (const std::string& dir : {top, top + "/a", home}) {
      EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << dir;
    }
    for (const auto& entry : fs::directory_iterator(home)) {
      EXPECT_EQ(fs::symlink_status(entry).permissions(),
                fs::perms::owner_read | fs::perms::owner_write)
          << entry.path();
    }
    EXPECT_EQ(ApplyRecord(), SKV_OK);
    Record r{};
    EXPECT_EQ(Load(r), SKV_OK);
    EXPECT_EQ(r, RandomRecord(3));
  }
}

TEST_F(StateFiles, FolderOfAnotherUserIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can give a folder to another user";
  }
  folder.MakeHome(fs::perms::owner_all);
  ASSERT_EQ(chown(home_.c_str(), 4242, 4242), 0);
  EXPECT_EQ(InChild(SaveSettings), SKV_ERROR_FILE);
  EXPECT_FALSE(fs::exists(Home("journal.log")));
  EXPECT_FALSE(fs::exists(Home("settings.ini")));
}

// A process judges its state folder once and then only looks whether the folder there is still
// the one it judged, with the same owner and mode: one changed or replaced between two calls is
// judged anew, and the second call works in the folder that is there now.
TEST_F(StateFiles, FolderChangedBetweenTwoCallsIsJudgedAnew) {
  struct Case {
    const char* label;
    std::function<void(const Folder&)> change;
    int32_t result;
  };
  const std::string aside = root_ + "/aside";
  const auto replaced = [aside](fs::perms mode) {
    return [aside, mode](const Folder& f) {
      fs::rename(f.home, aside);
      f.MakeHome(mode);
    };
  };
  const Case cases[] = {
      {"OpenedToOthers", [](const Folder& f) { fs::permissions(f.home, fs::perms::all); },
       SKV_ERROR_FILE},
      {"MadeUnusableByItsOwner",
       [](const Folder& f) {
         fs::permissions(f.home, fs::perms::owner_read | fs::perms::owner_exec);
       },
       SKV_ERROR_FILE},
      {"ReplacedByOneOpenToOthers", replaced(fs::perms::all), SKV_ERROR_FILE},
      {"ReplacedByAFile",
       [aside](const Folder& f) {
         fs::rename(f.home, aside);
         test_support::WriteFile(f.home, "not a folder\n");
       },
       SKV_ERROR_FILE},
      {"ReplacedByASoundOne", replaced(fs::perms::owner_all), SKV_OK},
      {"RemovedAndMadeAgain",
       [](const Folder& f) {
         fs::remove_all(f.home);
         f.MakeHome(fs::perms::owner_all);
       },
       SKV_OK},
  };
  // Whether a file of `dir` holds what the second call writes.
  const auto secondWrote = [](const std::string& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && fs::exists(dir + "/running.ini", ec) &&
           ReadFile(dir + "/running.ini").find("scanningKey = 4") != std::string::npos;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const std::string& dir : {home_, aside}) {
      std::error_code ec;
      if (fs::is_directory(dir, ec)) {
        fs::permissions(dir, fs::perms::owner_all, ec);
      }
      fs::remove_all(dir, ec);
    }
    folder.MakeHome(fs::perms::owner_all);
    const std::optional<int32_t> result = InChild([&] {
      if (SKVSetScanningKey(3) != SKV_OK) {
        return INT32_MIN;  // no result a case expects
      }
      c.change(folder);
      return SKVSetScanningKey(4);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(secondWrote(home_), c.result == SKV_OK);
    EXPECT_FALSE(secondWrote(aside));
    if (c.result == SKV_OK) {
      EXPECT_NE(LastJournalLine().find("SKVSetScanningKey key=4 -> 0"), std::string::npos)
          << LastJournalLine();
    }
  }
}

// Temporary files of processes that no longer run go at the next save; those of running
// processes, and any the driver cannot tell the process of, stay.
TEST_F(StateFiles, NextSaveRemovesTemporaryFilesOfProcessesThatAreGone) {
  folder.MakeHome(fs::perms::owner_all);
  const std::string gone = std::to_string(GonePid());
  const std::vector<std::string> stale = {".settings.ini.tmp-" + gone + "-a1b2c3",
                                          ".running.ini.tmp-" + gone + "-d4e5f6"};
  const std::vector<std::string> kept = {".settings.ini.tmp-1-g7h8i9", ".settings.ini.tmp-j0k1l2"};
  for (const std::string& name : stale) {
    Write(name, "half");
  }
  for (const std::string& name : kept) {
    Write(name, "half");
  }
  ASSERT_EQ(SaveSettings(), SKV_OK);
  std::vector<std::string> left = TemporaryFiles(home_);
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// Saves killed at random moments leave temporary files behind; the next process's first save
// clears them all.
TEST_F(StateFiles, SavesKilledHalfWayLeaveNothingAfterTheNextSave) {
  ASSERT_EQ(SaveSettings(), SKV_OK);
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      for (uint32_t seed = 0;; ++seed) {
        Save(RandomRecord(seed));
        Apply(RandomRecord(seed));
      }
    }
    usleep(static_cast<useconds_t>(500 + (round * 997) % 4000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  // A process clears the folder once, at its first write.
  ASSERT_EQ(InChild(SaveSettings), SKV_OK);
  EXPECT_EQ(TemporaryFiles(home_), std::vector<std::string>{});
  Record r{};
  EXPECT_EQ(Load(r), SKV_OK);
  EXPECT_EQ(r, RandomRecord(7));
}

// A journal far past its bound: the next line moves it to journal.log.1, so that journal.log
// starts afresh; the driver log still quotes the newest lines and says it did.
TEST_F(StateFiles, LongJournalIsMovedAsideAndItsNewestLinesStillRead) {
  folder.MakeHome(fs::perms::owner_all);
  std::string old;
  for (int i = 0; old.size() < (5u << 20); ++i) {
    old += "2026-01-01T00:00:00.000Z pid 1 SKVGetScanningKey -> 0: old line " + std::to_string(i) +
           "\n";
  }
  Write("journal.log", old);
  ASSERT_EQ(SKVSetScanningKey(5), SKV_OK);
  EXPECT_EQ(Read("journal.log.1"), old);
  const std::vector<std::string> lines = Lines(Read("journal.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("SKVSetScanningKey key=5 -> 0"), std::string::npos) << lines[0];

  ASSERT_EQ(SKVSaveLogFile(), SKV_OK);
  std::string log;
  for (const auto& entry : fs::directory_iterator(home_)) {
    if (entry.path().filename().string().rfind("driver-log-", 0) == 0) {
      log = ReadFile(entry.path().string());
    }
  }
  const size_t section = log.find("recent journal lines:\n");
  ASSERT_NE(section, std::string::npos) << log;
  const std::vector<std::string> recent = Lines(log.substr(section));
  ASSERT_EQ(recent.size(), 101u);  // the heading and a hundred lines
  EXPECT_NE(recent.back().find("SKVSetScanningKey key=5 -> 0"), std::string::npos);
  const std::vector<std::string> oldLines = Lines(old);
  EXPECT_EQ(recent[1], oldLines[oldLines.size() - 99]);
}

// A journal that is bounded by the driver alone: lines added one by one keep each file within
// the bound and lose none of the last bound's worth.
TEST_F(StateFiles, JournalStaysWithinItsBound) {
  folder.MakeHome(fs::perms::owner_all);
  Write("journal.log", std::string(skvread::kJournalLimit - 200, '#') + "\n");
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(SKVSetScanningKey(static_cast<uint32_t>(i)), SKV_OK);
  }
  EXPECT_LE(fs::file_size(Home("journal.log")), 4096u);
  EXPECT_LE(fs::file_size(Home("journal.log.1")), skvread::kJournalLimit + 1024);
  const std::string both = Read("journal.log.1") + Read("journal.log");
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(both.find("SKVSetScanningKey key=" + std::to_string(i) + " -> 0"), std::string::npos)
        << i;
  }
}

// What a file holds reaches the journal cut short and with its control bytes escaped, so that
// a terminal that shows the journal never acts on it.
TEST_F(StateFiles, HostileValuesReachTheJournalCutAndEscaped) {
  struct Case {
    const char* label;
    std::string value;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"long", std::string(3'000'000, '7') + "x",
       "\"" + std::string(64, '7') + "\"... (3000001 characters)"},
      {"control bytes", std::string("1\x1b[2J\x07\0z", 8), "\"1\\x1B[2J\\x07\\x00z\""},
      {"wide characters counted as characters",
       [] {
         std::string s;
         for (int i = 0; i < 70; ++i) {
           s += "読";
         }
         return s;
       }(),
       [] {
         std::string s = "\"";
         for (int i = 0; i < 64; ++i) {
           s += "読";
         }
         return s + "\"... (70 characters)";
       }()},
  };
  folder.MakeHome(fs::perms::owner_all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Write("running.ini", "[running]\nscanningKey = " + c.value + "\n");
    uint32_t key = 0;
    EXPECT_EQ(SKVGetScanningKey(&key), SKV_ERROR_FILE);
    const std::string line = LastJournalLine();
    EXPECT_NE(line.find("running.ini:2: bad number " + c.quoted + " for scanningKey"),
              std::string::npos)
        << line.substr(0, 300);
    EXPECT_LT(line.size(), 1000u);
    for (char ch : line) {
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << line;
    }
  }
}

// A file name that would carry a control character or an unpaired surrogate into a name on
// disk is refused; the journal names it escaped.
TEST_F(StateFiles, FileNamesWithControlsOrBrokenUtf16AreRefused) {
  struct Case {
    const char* label;
    std::u16string name;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"escape", u"a\x1b[2Jb.ini", "file=\"a\\x1B[2Jb.ini\""},
      {"line feed", u"a\nb.ini", "file=\"a\\x0Ab.ini\""},
      {"delete", u"a\x7f.ini", "file=\"a\\x7F.ini\""},
      {"C1 control", u"a\u009b.ini", "file=\"a\u009b.ini\""},
      {"lone high surrogate", std::u16string(u"a") + char16_t(0xD800) + u".ini",
       "file=\"a\uFFFD.ini\""},
      {"lone low surrogate", std::u16string(u"a") + char16_t(0xDC00) + u".ini",
       "file=\"a\uFFFD.ini\""},
  };
  folder.MakeHome(fs::perms::owner_all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Save(RandomRecord(1), c.name.c_str()), SKV_ERROR_ARGUMENT);
    const std::string line = LastJournalLine();
    EXPECT_NE(line.find(std::string("SKVSaveConfigFileEx ") + c.shown), std::string::npos) << line;
    Record r{};
    EXPECT_EQ(Load(r, c.name.c_str()), SKV_ERROR_ARGUMENT);
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(home_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>{"journal.log"});
  // A name that is fine, surrogate pair included, is still written.
  EXPECT_EQ(Save(RandomRecord(1), u"ok\U0001F600.ini"), SKV_OK);
  EXPECT_TRUE(fs::exists(Home("ok\U0001F600.ini")));
}

}  // namespace
}  // namespace skvread_test
