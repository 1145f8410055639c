// The `skvread` console: looks at and prepares the simulated driver's state folder, and plays
// the reading application's part in the named-object handshake.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/skvread/emulated_terminal.h"
#include "platform/skvread/files.h"
#include "platform/skvread/record_ini.h"
#include "platform/skvread/store.h"

namespace skvread {
namespace {

// Exit status 2 means the command line itself was wrong. A command that ran but failed, found
// problems or timed out returns 1, and 0 is success, so a script can tell the three apart.
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: skvread show [settings|running|defaults|terminal]\n"
    "       skvread check\n"
    "       skvread journal\n"
    "       skvread reset\n"
    "       skvread profile FILE\n"
    "       skvread hold-read-mutex SECONDS\n"
    "       skvread wait-event SECONDS\n"
    "       skvread --version | --help\n";

int UsageError(const std::string& why) {
  std::cerr << "skvread: " << why << "\n" << kUsageText;
  return kUsage;
}

// Hands back 1 so that a caller can print and leave in one statement. Reset stores the value and
// carries on instead, while Folder and Objects use only the printing.
int Fail(const std::string& message) {
  std::cerr << "skvread: " << message << "\n";
  return 1;
}

int FailProblem(const Problem& problem) { return Fail(problem.Text()); }

// Prints the reason itself when there is no folder, so callers just return 1 without a second
// message. Only Profile passes true for `create`; the commands that inspect or clear the state
// pass false.
std::optional<std::string> Folder(bool create) {
  std::string error;
  std::optional<std::string> dir = StateDirectory(create, &error);
  if (!dir) {
    Fail(error);
  }
  return dir;
}

// Why `file`'s terminal is refused for its defaults file: a name that leaves the state folder.
std::optional<Problem> RefusedDefaultsFile(const std::string& file, const Terminal& terminal) {
  // An empty name means that the terminal uses the built-in defaults, so there is no file name to
  // refuse.
  if (terminal.defaultsFile.empty() || IsPlainFileName(terminal.defaultsFile)) {
    return std::nullopt;
  }
  return Problem{file, terminal.defaultsFileLine,
                 "defaults file " + Quoted(terminal.defaultsFile) +
                     " is refused: it must be a plain name in the state folder"};
}

// The record the driver loads at start: settings.ini, or the defaults when there is none.
bool StartRecord(const std::string& dir, const Terminal& terminal, RecordBytes* record,
                 bool* fromDefaults, Problem* problem) {
  // The defaults stand in for a missing settings.ini only. One that exists but cannot be loaded
  // returns false with `problem` filled in, just as SKVLoadConfigFileEx fails for it instead of
  // falling back.
  const ReadResult read = LoadRecordFile(PathIn(dir, kSettingsFile), record, problem);
  *fromDefaults = read == ReadResult::kMissing;
  if (read == ReadResult::kMissing) {
    return LoadDefaults(dir, terminal, record, problem) == SKV_OK;
  }
  return read == ReadResult::kOk;
}

// What `show` prints, into `out`.
int ShowInto(const std::string& what, std::ostream& out) {
  const std::optional<std::string> dir = Folder(false);
  if (!dir) {
    return 1;
  }
  Terminal terminal;
  Problem problem;
  // The terminal comes first whatever is shown, because the defaults that settings and running may
  // fall back on depend on it. A terminal.ini that does not load therefore fails every form of
  // `show`.
  if (!LoadTerminal(*dir, &terminal, &problem)) {
    return FailProblem(problem);
  }
  if (what == "terminal") {
    out << FormatTerminal(terminal);
    return 0;
  }
  RecordBytes record;
  if (what == "defaults") {
    if (LoadDefaults(*dir, terminal, &record, &problem) != SKV_OK) {
      return FailProblem(problem);
    }
    out << "; the driver's defaults\n" << FormatRecord(record);
    return 0;
  }
  bool fromDefaults = false;
  if (what == "settings") {
    if (!StartRecord(*dir, terminal, &record, &fromDefaults, &problem)) {
      return FailProblem(problem);
    }
    if (fromDefaults) {
      // The leading semicolon makes this note a comment, so the output can still be saved as a
      // settings.ini.
      out << "; settings.ini is missing: the driver loads its defaults\n";
    }
    out << FormatRecord(record);
    return 0;
  }
  // Main lets through four words only and three are handled above, so what is left here is
  // "running".
  RunningState running;
  if (!LoadRunning(*dir, &running, &problem)) {
    return FailProblem(problem);
  }
  // The running values stay comments so that the output still loads as settings.ini.
  out << "; scanningKey = " << running.scanningKey << "\n";
  out << "; decodeLearningMode = " << running.decodeLearningMode << "\n";
  out << "; calibrationCount = " << running.calibrationCount << "\n";
  out << "; calibratedAt = " << running.calibratedAt << "\n";
  // The running state holds a record only once SKVSetAllOptions has stored one. Until then the
  // record the driver would load at start is shown in its place.
  if (running.options) {
    out << FormatRecord(*running.options);
    return 0;
  }
  if (!StartRecord(*dir, terminal, &record, &fromDefaults, &problem)) {
    return FailProblem(problem);
  }
  out << "; no record applied yet: the driver runs what it loads at start\n"
      << FormatRecord(record);
  return 0;
}

// A terminal.ini or a running.ini written by hand may hold control bytes in its texts: shown
// as the journal shows them, they do not act on the terminal.
int Show(const std::string& what) {
  // The text is collected first so that one pass can escape it. Whatever was written before a
  // failure is still printed: if the start record cannot be loaded for `show running`, the four
  // comment lines appear and the status is 1.
  std::ostringstream out;
  const int status = ShowInto(what, out);
  std::cout << EscapeControls(out.str(), true);
  return status;
}

// The text after the last line break, not counting one that ends the text: "a\nb\n" gives "b".
// Text without a line break comes back whole, and empty text stays empty.
std::string LastLine(std::string_view text) {
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  const size_t newline = text.rfind('\n');
  return std::string(newline == std::string_view::npos ? text : text.substr(newline + 1));
}

// What `check` found: each file's state on standard output, the reasons on standard error.
struct CheckReport {
  std::string dir;
  // Check prints these after every state line and takes its exit status from them. A check that
  // finds something wrong must add an entry here, as a state line alone leaves the status at 0.
  std::vector<std::string> problems;

  void State(std::string_view name, std::string_view state) const {
    std::cout << name << ": " << state << "\n";
  }
};

Terminal CheckTerminal(CheckReport& report) {
  Problem problem;
  Terminal terminal;
  std::string text;
  std::string error;
  const std::string terminalPath = PathIn(report.dir, kTerminalFile);
  // This read serves only to tell a missing file from one that is there; its text and error go
  // unused. LoadTerminal below gives the reason when the file is bad.
  const ReadResult terminalRead = ReadWholeFile(terminalPath, &text, &error);
  bool terminalOk = true;
  if (!LoadTerminal(report.dir, &terminal, &problem)) {
    report.problems.push_back(problem.Text());
    // CheckDefaults still needs a terminal to work with, so after a failed load the defaults are
    // judged against the built-in one.
    terminal = BuiltInTerminal();
    terminalOk = false;
  } else if (const std::optional<Problem> refused = RefusedDefaultsFile(terminalPath, terminal)) {
    report.problems.push_back(refused->Text());
    terminalOk = false;
  }
  report.State(kTerminalFile, terminalRead == ReadResult::kMissing
                                  ? "missing, the built-in terminal"
                                  : (terminalOk ? "ok" : "invalid"));
  return terminal;
}

void CheckSettings(CheckReport& report) {
  RecordBytes record;
  Problem problem;
  switch (LoadRecordFile(PathIn(report.dir, kSettingsFile), &record, &problem)) {
    case ReadResult::kOk:
      report.State(kSettingsFile, "ok");
      break;
    // A missing settings.ini is a normal state with a defined fallback, so it adds no problem and
    // leaves the exit status alone.
    case ReadResult::kMissing:
      report.State(kSettingsFile, "missing, the defaults are loaded");
      break;
    case ReadResult::kError:
      report.State(kSettingsFile, "invalid");
      report.problems.push_back(problem.Text());
      break;
  }
}

void CheckRunning(CheckReport& report) {
  RunningState running;
  Problem problem;
  std::string text;
  std::string error;
  // A file that exists but cannot be read counts as existing here, so "missing" is reported only
  // when there really is none.
  const bool runningExists =
      ReadWholeFile(PathIn(report.dir, kRunningFile), &text, &error) != ReadResult::kMissing;
  if (!LoadRunning(report.dir, &running, &problem)) {
    report.State(kRunningFile, "invalid");
    report.problems.push_back(problem.Text());
  } else if (running.scanningKey == 0) {
    // The file is well formed in this case, yet it still counts as a problem and makes `check`
    // return 1, because a reader with its keys off looks broken to its user.
    report.State(kRunningFile, "the scanning keys are off");
    report.problems.push_back(
        Problem{PathIn(report.dir, kRunningFile), 0, "scanningKey is 0: no trigger key reads"}
            .Text());
  } else {
    report.State(kRunningFile, runningExists ? "ok" : "missing");
  }
}

// What the platform keeps beside the driver's files: a record whose process has ended is what
// a kill left undone, for the next start of skvset to do.
void CheckRecords(CheckReport& report) {
  const kernel::RecordFolder records(report.dir);
  for (const std::string& name : records.Names()) {
    const std::string shown = std::filesystem::path(records.PathOf(name)).filename().string();
    kernel::RecordFolder::Record record;
    std::string error;
    // Anything but a readable record is reported as damaged, and the loop goes on so that one bad
    // record does not hide the others.
    if (records.Read(name, &record, &error) != kernel::RecordFolder::Found::kRecord) {
      report.State(shown, "damaged");
      report.problems.push_back(error);
      continue;
    }
    // A value of 7 written by process 1234 reads "7 of process 1234", and the state line then adds
    // whether that process still runs.
    const std::string what =
        std::to_string(record.value) + " of process " + std::to_string(record.writer);
    // A record whose writer still runs is in use, so it gets a state line but no problem.
    if (record.writerRuns) {
      report.State(shown, what + ", which runs");
      continue;
    }
    report.State(shown, what + ", which has ended");
    report.problems.push_back(records.PathOf(name) + ": left by process " +
                              std::to_string(record.writer) +
                              ", which has ended: the next start of skvset acts on it");
  }
}

// The journal and the lock: the driver runs no operation while one of them is refused.
void CheckJournalAndLock(CheckReport& report) {
  std::string text;
  std::string error;
  // The text is not looked at: only whether the journal can be read matters. Success prints
  // nothing, so a journal line in the output means trouble.
  if (!ReadJournal(report.dir, 0, &text, &error)) {
    report.State("journal", "refused");
    report.problems.push_back(error);
  }
  std::string notes;
  // The presence of this file is the finding, whatever it holds. Even an empty or unreadable one
  // shows that journal lines were lost.
  if (ReadWholeFile(PathIn(report.dir, kJournalFailedFile), &notes, &error) !=
      ReadResult::kMissing) {
    report.State("journal", "lines could not be written");
    // One note a line: its time and why (an empty file when the disk had no room for more).
    const size_t count = static_cast<size_t>(std::count(notes.begin(), notes.end(), '\n'));
    report.problems.push_back(PathIn(report.dir, kJournalFile) + ": " +
                              (count == 0 ? std::string("lines could not be written")
                                          : std::to_string(count) +
                                                " lines could not be written, the last at " +
                                                LastLine(notes)));
  }
  const std::string lockPath = PathIn(report.dir, kLockFile);
  // Only a read error is reported. A missing lock file is no problem, and the content of an
  // existing one is ignored.
  if (ReadWholeFile(lockPath, &text, &error) == ReadResult::kError) {
    report.State(kLockFile, "refused");
    report.problems.push_back(lockPath + ": " + error);
  }
}

void CheckDefaults(CheckReport& report, const Terminal& terminal) {
  RecordBytes record;
  Problem problem;
  if (LoadDefaults(report.dir, terminal, &record, &problem) != SKV_OK) {
    report.State("defaults", "invalid");
    report.problems.push_back(problem.Text());
    return;
  }
  const std::string where = terminal.defaultsFile.empty()
                                ? "built-in defaults"
                                : PathIn(report.dir, terminal.defaultsFile);
  bool fits = true;
  // Defaults that load may still hold values this terminal does not offer. Each mismatch becomes a
  // problem of its own, prefixed with the source of the defaults.
  for (const std::string& p : RecordProblems(record, terminal)) {
    report.problems.push_back(where + ": " + p);
    fits = false;
  }
  report.State("defaults", fits ? "ok" : "not offered by the terminal");
}

int Check() {
  const std::optional<std::string> dir = Folder(false);
  if (!dir) {
    return 1;
  }
  CheckReport report{*dir, {}};
  // The terminal found here is the one CheckDefaults gets at the end, so this check has to run
  // before that one.
  const Terminal terminal = CheckTerminal(report);
  CheckSettings(report);
  CheckRunning(report);
  CheckRecords(report);
  CheckJournalAndLock(report);
  CheckDefaults(report, terminal);
  for (const std::string& p : report.problems) {
    std::cerr << p << "\n";
  }
  return report.problems.empty() ? 0 : 1;
}

int Journal() {
  const std::optional<std::string> dir = Folder(false);
  if (!dir) {
    return 1;
  }
  std::string text;
  std::string error;
  if (!ReadJournal(*dir, 0, &text, &error)) {
    return Fail(error);
  }
  std::cout << text;
  return 0;
}

int Reset() {
  const std::optional<std::string> dir = Folder(false);
  if (!dir) {
    return 1;
  }
  // terminal.ini is left out on purpose, so an installed profile survives a reset. The lock file
  // and records saved under other names stay as well.
  std::vector<std::string> doomed = {std::string(kSettingsFile), std::string(kRunningFile),
                                     std::string(kJournalFile), std::string(kOldJournalFile),
                                     std::string(kJournalFailedFile)};
  // Driver logs carry a time and a process number in their names, so they can be found only by
  // their prefix.
  for (const std::string& name : files::FolderEntries(*dir)) {
    if (name.rfind(kDriverLogPrefix, 0) == 0) {
      doomed.push_back(name);
    }
  }
  // Only those of saves that are gone: a save that runs beside the reset must not fail.
  for (const std::string& path : RemoveStaleTemporaries(*dir)) {
    std::cout << "removed " << path << "\n";
  }
  // A failure is remembered but does not stop the loops, so one file that cannot be removed does
  // not keep the rest. Files already missing are no failure, and a second reset also returns 0.
  int status = 0;
  for (const std::string& name : doomed) {
    const std::string path = PathIn(*dir, name);
    std::string why;
    switch (files::Remove(path, &why)) {
      case files::Removed::kYes:
        std::cout << "removed " << path << "\n";
        break;
      case files::Removed::kError:
        status = Fail("cannot remove " + path + ": " + why);
        break;
      case files::Removed::kMissing:
        break;
    }
  }
  // The records too, but for those of running processes, which still act on theirs.
  const kernel::RecordFolder records(*dir);
  for (const std::string& name : records.Names()) {
    kernel::RecordFolder::Record record;
    std::string why;
    // Only a record that reads well and whose writer runs is kept. A damaged one falls through to
    // the removal, as no running process can be read from it.
    if (records.Read(name, &record, &why) == kernel::RecordFolder::Found::kRecord &&
        record.writerRuns) {
      continue;
    }
    if (records.Remove(name, &why)) {
      std::cout << "removed " << records.PathOf(name) << "\n";
    } else {
      status = Fail(why);
    }
  }
  return status;
}

int Profile(const std::string& source) {
  std::string text;
  std::string error;
  // The source is read, parsed and checked before the state folder is touched, so a bad profile
  // neither creates a folder nor replaces the terminal.ini in use.
  if (ReadUserFile(source, &text, &error) != ReadResult::kOk) {
    return Fail(source + ": " + (error.empty() ? "no such file" : error));
  }
  Terminal terminal;
  Problem problem;
  if (!ParseTerminal(text, source, &terminal, &problem)) {
    return FailProblem(problem);
  }
  if (const std::optional<Problem> refused = RefusedDefaultsFile(source, terminal)) {
    return FailProblem(*refused);
  }
  const std::optional<std::string> dir = Folder(true);
  if (!dir) {
    return 1;
  }
  const std::string target = PathIn(*dir, kTerminalFile);
  // Installs the text that was read, not a reformatted copy, so comments in the profile are kept.
  // A driver already running picks it up at its next operation, when LoadTerminalCopy sees another
  // stamp.
  if (!WriteFileAtomically(target, text, &error)) {
    return Fail(error);
  }
  std::cout << "installed " << source << " as " << target << "\n";
  return 0;
}

bool ParseSeconds(const std::string& text, double* seconds) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // An empty text needs its own test, since strtod stops at its end and would pass it as 0. The
  // end test refuses "5s", and the negated comparison refuses NaN along with negative numbers,
  // which `value < 0` would not. Infinity fails the upper limit.
  if (text.empty() || end == nullptr || *end != '\0' || !(value >= 0) || value > 86400) {
    return false;
  }
  *seconds = value;
  return true;
}

std::optional<kernel::ObjectFolder> Objects() {
  std::string error;
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::OpenDefault(&error);
  if (!folder) {
    Fail("named objects: " + error);
  }
  return folder;
}

int HoldReadMutex(double seconds) {
  const std::optional<kernel::ObjectFolder> folder = Objects();
  if (!folder) {
    return 1;
  }
  std::string error;
  std::unique_ptr<kernel::Mutex> mutex =
      kernel::Mutex::Create(*folder, u"SKVRead_Mutex", true, nullptr, &error);
  if (mutex == nullptr) {
    return Fail(error);
  }
  // std::endl flushes the line before the sleep. With a plain line break, a script reading through
  // a pipe might not see it until the mutex was released.
  std::cout << "holding SKVRead_Mutex for " << seconds << " s" << std::endl;
  // Whole milliseconds, with the rest cut off: 1.5 gives 1500. The limit in ParseSeconds keeps the
  // product at 86400000 or less, which fits a 32-bit int.
  kernel::Sleep(static_cast<int>(seconds * 1000));
  mutex->Release();
  std::cout << "released SKVRead_Mutex" << std::endl;
  return 0;
}

int WaitEvent(double seconds) {
  const std::optional<kernel::ObjectFolder> folder = Objects();
  if (!folder) {
    return 1;
  }
  std::unique_ptr<kernel::Event> event = kernel::Event::Create(*folder, u"SKVSet_Event", false);
  if (event == nullptr) {
    return Fail("cannot create the event SKVSet_Event");
  }
  // Both outcomes go to standard output, and the status is 0 when the event was set in time. A
  // failure to create it also returns 1 but prints to standard error only, so the output tells it
  // from a timeout.
  if (event->Wait(static_cast<int>(seconds * 1000))) {
    std::cout << "set" << std::endl;
    return 0;
  }
  std::cout << "timeout" << std::endl;
  return 1;
}

int Main(const std::vector<std::string>& args) {
  if (args.empty()) {
    return UsageError("no command");
  }
  const std::string& command = args[0];
  // These options count only when they stand alone. "--help show" fails this test and is refused
  // just below as an unknown option.
  if ((command == "--version" || command == "--help") && args.size() == 1) {
    std::cout << (command == "--version" ? "skvread " SKV_VERSION "\n" : kUsageText);
    return 0;
  }
  if (command.starts_with('-')) {
    return UsageError("unknown option \"" + command + "\"");
  }
  if (command == "show") {
    if (args.size() > 2) {
      return UsageError("show takes at most one argument");
    }
    const std::string what = args.size() == 2 ? args[1] : "settings";
    // ShowInto relies on this list: it treats a word it does not recognise as "running", so a new
    // word must be handled there too.
    if (what != "settings" && what != "running" && what != "defaults" && what != "terminal") {
      return UsageError("show what? \"" + what + "\"");
    }
    return Show(what);
  }
  if (command == "check" || command == "journal" || command == "reset") {
    if (args.size() != 1) {
      return UsageError(command + " takes no argument");
    }
    return command == "check" ? Check() : command == "journal" ? Journal() : Reset();
  }
  if (command == "profile") {
    if (args.size() != 2) {
      return UsageError("profile takes one FILE");
    }
    return Profile(args[1]);
  }
  if (command == "hold-read-mutex" || command == "wait-event") {
    // Set by ParseSeconds only on success, and every other path returns before the value is used.
    double seconds;
    if (args.size() != 2 || !ParseSeconds(args[1], &seconds)) {
      return UsageError(command + " takes SECONDS, a number from 0 to 86400");
    }
    return command == "hold-read-mutex" ? HoldReadMutex(seconds) : WaitEvent(seconds);
  }
  return UsageError("unknown command \"" + command + "\"");
}

}  // namespace
}  // namespace skvread

int main(int argc, char** argv) {
  // Leaves out the program name, so that args[0] in Main is the command. What Main returns becomes
  // the exit status.
  return skvread::Main(std::vector<std::string>(argv + 1, argv + argc));
}
