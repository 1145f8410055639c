#pragma once
// The driver's files in its state directory: finding and creating the directory, reading,
// atomic writing, the journal, and loading the records and the terminal from their files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skvread/emulated_terminal.h"
#include "platform/skvread/files.h"
#include "platform/skvread/ini.h"
#include "platform/skvread/layout.h"

namespace skvread {

inline constexpr std::string_view kSettingsFile = "settings.ini";
inline constexpr std::string_view kRunningFile = "running.ini";
inline constexpr std::string_view kTerminalFile = "terminal.ini";
inline constexpr std::string_view kJournalFile = "journal.log";
inline constexpr std::string_view kOldJournalFile = "journal.log.1";
inline constexpr std::string_view kLockFile = ".lock";
inline constexpr std::string_view kDriverLogPrefix = "driver-log-";
// The driver logs kept, the newest; a new one removes the oldest beyond them.
inline constexpr size_t kDriverLogsKept = 20;
// The journal lines that could not be written, one note each, for `skvread check`.
inline constexpr std::string_view kJournalFailedFile = ".journal-failed";

// The journal is moved to journal.log.1 once it passes this size.
inline constexpr size_t kJournalLimit = 1u << 20;

// kernel::UserStateFolder: $SKVREAD_HOME, else $XDG_STATE_HOME/skvread, else
// ~/.local/state/skvread; read anew on every call. With `create` the folder is made (0700) when
// missing. A folder that is not the user's own, or that others may write to, is refused with the
// reason. With `known`, a folder judged before is only looked at again (files::KnownFolder).
std::optional<std::string> StateDirectory(bool create, std::string* error,
                                          files::KnownFolder* known = nullptr);

std::string PathIn(const std::string& dir, std::string_view name);

// Files of the state folder are opened without following a symlink and without blocking, and
// anything but a regular file is refused with the reason.
enum class ReadResult { kOk, kMissing, kError };
ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* error);
// Any file the user names, symlinks followed.
ReadResult ReadUserFile(const std::string& path, std::string* text, std::string* error);
// The newest whole lines of a file, read from its end: the last `count` (0: all) within its last
// `limit` bytes, however large it is.
ReadResult ReadLastLines(const std::string& path, size_t limit, size_t count, std::string* text,
                         std::string* error);

// The journal's newest lines, journal.log.1 before journal.log, with every control byte but the
// line feeds as \xNN; at most `count` lines, 0 for all the two files hold (their last 4 MiB).
bool ReadJournal(const std::string& dir, size_t count, std::string* text, std::string* error);

// Temporary file in the same folder, flushed, renamed over the old one. A file whose owner
// may not write it, or that is not a regular file (a symlink is replaced, its target left
// alone), is not replaced. A file that holds these bytes already is left as it is: `current`,
// when given, is what it is known to hold, else it is read. `seen`, when given, is the stamp the
// caller has just taken of `path` (none: nothing there), so that it is not examined twice.
// `folder`, when given, is the state folder the caller judged (see files::Replace).
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error,
                         const std::string* current = nullptr,
                         const std::optional<files::Stamp>* seen = nullptr,
                         const files::KnownFolder* folder = nullptr);

// Whether `name` is one of the temporary files WriteFileAtomically makes.
bool IsTemporaryFile(std::string_view name);

// Removes the temporary files in `dir` of processes that no longer run (writes killed half-way)
// and returns their paths; those of running processes, and any without a process id, stay.
std::vector<std::string> RemoveStaleTemporaries(const std::string& dir);

// A state file that a process keeps open between its calls while it is the file at its place.
struct KeptFile {
  std::string path;
  int64_t opener = 0;  // a forked child opens its own
  files::File file;
  // Whether `file` may serve again as the file at `at` (looked up in `in`, see files::File::IsAt).
  bool Holds(const std::string& at, const files::KnownFolder* in = nullptr) const {
    return file.IsOpen() && path == at && opener == files::ProcessId() && file.IsAt(at, in);
  }
};

// journal.log, opened once and kept while it is the file at its place (closed after each line
// where the platform does not let it be held, see files::MayHoldFilesOpen).
class Journal {
 public:
  // Ready for the journal of `dir`: the file already open while it is still there, else opened
  // anew, created when missing; false with the reason when it is refused. `in` as for
  // files::File::IsAt.
  bool Open(const std::string& dir, std::string* error, const files::KnownFolder* in = nullptr);
  // One line, every control byte as \xNN, appended whole with a single write so that lines of
  // several processes never mix, or not at all (the disk full), which kJournalFailedFile notes.
  // It starts on a line of its own after a line that was cut. A journal past kJournalLimit is
  // moved to journal.log.1 first.
  void Append(std::string_view line);
  void Close() { kept_.file.Close(); }

 private:
  std::string dir_;
  int64_t end_ = -1;  // where this process's last line ended, -1 when unknown
  KeptFile kept_;
};

// Serialises read-modify-write of the state files across processes while it lives, on the
// folder's .lock that `kept` holds open (closed again where the platform does not let a file be
// held, see files::MayHoldFilesOpen).
class StateLock {
 public:
  StateLock(const std::string& dir, KeptFile& kept, const files::KnownFolder* in = nullptr);
  ~StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
  // Empty when the lock is held, else why it could not be taken.
  const std::string& error() const { return error_; }

 private:
  KeptFile& kept_;
  bool locked_ = false;
  std::string error_;
};

// What the running driver holds beside its record.
struct RunningState {
  std::optional<RecordBytes> options;  // none until SKVSetAllOptions
  uint32_t scanningKey = 1;
  uint32_t decodeLearningMode = 0;
  uint32_t calibrationCount = 0;
  std::string calibratedAt;  // empty: never calibrated
  bool operator==(const RunningState&) const = default;
};

// `recordText`, when given, is FormatRecord(*running.options), formatted already.
std::string FormatRunning(const RunningState& running, const std::string* recordText = nullptr);
bool ParseRunning(std::string_view text, const std::string& file, RunningState* running,
                  Problem* problem);

// terminal.ini of the directory, or the built-in terminal when there is none.
bool LoadTerminal(const std::string& dir, Terminal* terminal, Problem* problem);
// running.ini, or the fresh state when there is none.
bool LoadRunning(const std::string& dir, RunningState* running, Problem* problem);

// A record file; kMissing leaves the record alone and sets no problem.
ReadResult LoadRecordFile(const std::string& path, RecordBytes* record, Problem* problem);

// The driver's defaults: the terminal's [defaults] file, else the built-in record. Returns
// SKV_OK, SKV_ERROR_ARGUMENT for a refused file name, or SKV_ERROR_FILE.
int32_t LoadDefaults(const std::string& dir, const Terminal& terminal, RecordBytes* record,
                     Problem* problem);

// The current time as 2025-01-31T12:34:56.789Z, and compact for file names.
std::string TimeText();
std::string CompactTimeText();

}  // namespace skvread
