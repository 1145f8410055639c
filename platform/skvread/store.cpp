#include "platform/skvread/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/skvread/record_ini.h"

namespace skvread {

namespace {

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(mode & 0777));
  return text;
}

// mkdir -p, the folders it makes private to the user.
bool MakeFolders(const std::string& path, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      *error = path + " is not a folder";
      return false;
    }
    return true;
  }
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) {
    return false;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = Errno("cannot create " + path);
    return false;
  }
  return true;
}

// Empty when the folder is the user's own and nobody else may write to it.
std::string UnsafeFolder(const std::string& path, const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) {
    return path + " is not a folder";
  }
  if (st.st_uid != geteuid()) {
    return path + " belongs to another user";
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return path + " can be written by other users (mode " + ModeText(st.st_mode) + ")";
  }
  return {};
}

// Empty for a regular file.
std::string NotRegular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    return {};
  }
  if (S_ISLNK(st.st_mode)) {
    return "it is a symbolic link, which the driver does not follow";
  }
  if (S_ISDIR(st.st_mode)) {
    return "it is a folder, not a regular file";
  }
  if (S_ISFIFO(st.st_mode)) {
    return "it is a FIFO, not a regular file";
  }
  return "it is a device or a socket, not a regular file";
}

// Opens a file of the state folder: `fd` set for kOk, the reason in `error` for kError.
ReadResult OpenStateFile(const std::string& path, int flags, int* fd, std::string* error) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *error = Errno("cannot examine the file");
      return ReadResult::kError;
    }
    if ((flags & O_CREAT) == 0) {
      return ReadResult::kMissing;
    }
  } else if (std::string why = NotRegular(st); !why.empty()) {
    *error = why;
    return ReadResult::kError;
  }
  // Examined above, but it may have been swapped since: the open itself follows no link and
  // waits for no writer, and what it opened is examined again.
  *fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (*fd < 0) {
    if (errno == ENOENT) {
      return ReadResult::kMissing;
    }
    *error = errno == ELOOP ? "it is a symbolic link, which the driver does not follow"
                            : Errno("cannot open the file");
    return ReadResult::kError;
  }
  if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = fstat(*fd, &st) != 0 ? Errno("cannot examine the file") : NotRegular(st);
    close(*fd);
    *fd = -1;
    return ReadResult::kError;
  }
  return ReadResult::kOk;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads what is left of an open file, at most `limit` bytes; false with the reason.
bool ReadRest(int fd, size_t limit, std::string* text, std::string* error) {
  std::string data;
  char buffer[8192];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      *error = Errno("cannot read the file");
      return false;
    }
    if (n == 0) {
      break;
    }
    data.append(buffer, static_cast<size_t>(n));
    if (data.size() > limit) {
      *error = "the file is larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
  }
  *text = std::move(data);
  return true;
}

// The state files are small; anything larger is not one of them.
constexpr size_t kReadLimit = 4u << 20;

// Reads an opened file to its end (closing it), or passes on why it was not opened.
ReadResult ReadOpened(ReadResult opened, int fd, std::string* text, std::string* error) {
  if (opened != ReadResult::kOk) {
    if (opened == ReadResult::kError) {
      *error = "cannot read the file: " + *error;
    }
    return opened;
  }
  const bool ok = ReadRest(fd, kReadLimit, text, error);
  close(fd);
  return ok ? ReadResult::kOk : ReadResult::kError;
}

// Temporary files are named .<file>.tmp-<process id>-XXXXXX.
constexpr std::string_view kTemporaryMark = ".tmp-";

// The process id in a temporary file's name; 0 when it carries none.
pid_t TemporaryOwner(std::string_view name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos) {
    return 0;
  }
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  pid_t pid = 0;
  const auto [end, failed] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  const bool dash = end != rest.data() + rest.size() && *end == '-';
  return failed == std::errc{} && dash && pid > 0 ? pid : 0;
}

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// Removes the temporary files of processes that no longer run: a write killed half-way.
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    const pid_t owner = TemporaryOwner(name);
    if (IsTemporaryFile(name) && owner != 0 && owner != getpid() && !ProcessRuns(owner)) {
      unlink(PathIn(dir, name).c_str());
    }
  }
  closedir(folder);
}

// Empty when the file at `path` may be replaced by a new one.
std::string Unreplaceable(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) {
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    return path + " is not replaced: " + NotRegular(st);
  }
  if ((st.st_mode & S_IWUSR) == 0) {
    return path + " is not replaced: it is write-protected (mode " + ModeText(st.st_mode) + ")";
  }
  return {};
}

}  // namespace

std::optional<std::string> StateDirectory(bool create, std::string* error) {
  std::string dir;
  const char* home = std::getenv("SKVREAD_HOME");
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* user = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    dir = home;
  } else if (state != nullptr && *state != '\0') {
    dir = std::string(state) + "/skvread";
  } else if (user != nullptr && *user != '\0') {
    dir = std::string(user) + "/.local/state/skvread";
  } else {
    *error = "no state folder: neither SKVREAD_HOME, XDG_STATE_HOME nor HOME is set";
    return std::nullopt;
  }
  while (dir.size() > 1 && dir.back() == '/') {
    dir.pop_back();
  }
  if (create && !MakeFolders(dir, error)) {
    return std::nullopt;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (std::string unsafe = UnsafeFolder(dir, st); !unsafe.empty()) {
      *error = "refusing the state folder: " + unsafe;
      return std::nullopt;
    }
  } else if (errno != ENOENT) {
    *error = Errno("cannot examine the state folder " + dir);
    return std::nullopt;
  }
  return dir;
}

std::string PathIn(const std::string& dir, std::string_view name) {
  return dir + "/" + std::string(name);
}

ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  int fd = -1;
  const ReadResult opened = OpenStateFile(path, O_RDONLY, &fd, error);
  return ReadOpened(opened, fd, text, error);
}

ReadResult ReadUserFile(const std::string& path, std::string* text, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    *error = std::strerror(why);
    return why == ENOENT ? ReadResult::kMissing : ReadResult::kError;
  }
  return ReadOpened(ReadResult::kOk, fd, text, error);
}

ReadResult ReadLastLines(const std::string& path, size_t limit, std::string* text,
                         std::string* error) {
  int fd = -1;
  const ReadResult opened = OpenStateFile(path, O_RDONLY, &fd, error);
  if (opened != ReadResult::kOk) {
    return ReadOpened(opened, fd, text, error);
  }
  struct stat st;
  const size_t size = fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  const size_t from = size > limit ? size - limit : 0;
  std::string data(size - from, '\0');
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(from + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      *error = Errno("cannot read the file");
      close(fd);
      return ReadResult::kError;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
  data.resize(done);
  if (from > 0) {
    // The first line began before the part read.
    const size_t newline = data.find('\n');
    data.erase(0, newline == std::string::npos ? data.size() : newline + 1);
  }
  *text = std::move(data);
  return ReadResult::kOk;
}

namespace {

std::string LastLines(const std::string& text, size_t count) {
  size_t at = text.size();
  if (at > 0 && text[at - 1] == '\n') {
    --at;
  }
  size_t lines = 0;
  while (at > 0) {
    if (text[at - 1] == '\n' && ++lines == count) {
      break;
    }
    --at;
  }
  return text.substr(at);
}

}  // namespace

bool ReadJournal(const std::string& dir, size_t count, std::string* text, std::string* error) {
  std::string lines;
  for (std::string_view name : {kOldJournalFile, kJournalFile}) {
    const std::string path = PathIn(dir, name);
    std::string part;
    switch (ReadLastLines(path, kReadLimit, &part, error)) {
      case ReadResult::kError:
        *error = path + ": " + *error;
        return false;
      case ReadResult::kMissing:
        break;
      case ReadResult::kOk:
        lines += part;
        break;
    }
  }
  if (count > 0) {
    lines = LastLines(lines, count);
  }
  // Whatever else wrote to the files, nothing in them acts on the terminal that shows them.
  text->clear();
  for (size_t at = 0; at < lines.size();) {
    const size_t end = std::min(lines.find('\n', at), lines.size());
    *text += EscapeControls(std::string_view(lines).substr(at, end - at));
    if (end < lines.size()) {
      *text += '\n';
    }
    at = end + 1;
  }
  return true;
}

bool IsTemporaryFile(std::string_view name) {
  return name.size() > 1 && name[0] == '.' && name.find(kTemporaryMark) != std::string_view::npos;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (std::string why = Unreplaceable(path); !why.empty()) {
    *error = why;
    return false;
  }
  RemoveStaleTemporaries(dir);
  std::string temp =
      dir + "/." + base + std::string(kTemporaryMark) + std::to_string(getpid()) + "-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = Errno("cannot create a temporary file in " + dir);
    return false;
  }
  bool ok = WriteAll(fd, data);
  if (!ok) {
    *error = Errno("cannot write " + temp);
  } else if (fsync(fd) != 0) {
    *error = Errno("cannot flush " + temp);
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    *error = Errno("cannot close " + temp);
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    *error = Errno("cannot rename " + temp + " to " + path);
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

bool Journal::Open(const std::string& dir, std::string* error) {
  dir_ = dir;
  const std::string path = PathIn(dir, kJournalFile);
  if (OpenStateFile(path, O_WRONLY | O_APPEND | O_CREAT, &fd_, error) != ReadResult::kOk) {
    *error = "the journal " + path + " is refused: " + *error;
    return false;
  }
  return true;
}

Journal::~Journal() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

void Journal::Append(std::string_view line) {
  if (fd_ < 0) {
    return;
  }
  struct stat st;
  if (fstat(fd_, &st) == 0 && static_cast<size_t>(st.st_size) > kJournalLimit) {
    // Under the journal's own lock, and only when no other process moved it first: a second
    // move would put the fresh journal over the old one.
    const std::string path = PathIn(dir_, kJournalFile);
    struct stat now;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      rename(path.c_str(), PathIn(dir_, kOldJournalFile).c_str());
    }
    std::string ignored;
    int fresh = -1;
    if (OpenStateFile(path, O_WRONLY | O_APPEND | O_CREAT, &fresh, &ignored) == ReadResult::kOk) {
      close(fd_);  // lets go of the lock too
      fd_ = fresh;
    }
  }
  (void)WriteAll(fd_, EscapeControls(line) + "\n");
}

StateLock::StateLock(const std::string& dir) {
  const std::string path = PathIn(dir, kLockFile);
  if (OpenStateFile(path, O_RDWR | O_CREAT, &fd_, &error_) != ReadResult::kOk) {
    error_ = "cannot lock the state folder: " + path + ": " + error_;
    return;
  }
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error_ = "cannot lock the state folder: " + path + ": " + std::strerror(errno);
      return;
    }
  }
}

StateLock::~StateLock() {
  if (fd_ >= 0) {
    close(fd_);
  }
}
namespace {

bool ParseU32(const IniEntry& e, uint32_t* out, const std::string& file, Problem* problem) {
  int64_t n;
  if (!ParseNumber(e.value, 0, 0xFFFFFFFFLL, &n)) {
    *problem = Problem{file, e.line, "bad number " + Quoted(e.value) + " for " + e.key};
    return false;
  }
  *out = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

std::string FormatRunning(const RunningState& running) {
  std::string out;
  if (running.options) {
    out += FormatRecord(*running.options) + "\n";
  }
  out += "[running]\n";
  out += "scanningKey = " + std::to_string(running.scanningKey) + "\n";
  out += "decodeLearningMode = " + std::to_string(running.decodeLearningMode) + "\n";
  out += "calibrationCount = " + std::to_string(running.calibrationCount) + "\n";
  out += running.calibratedAt.empty() ? "calibratedAt =\n"
                                      : "calibratedAt = " + running.calibratedAt + "\n";
  return out;
}

bool ParseRunning(std::string_view text, const std::string& file, RunningState* running,
                  Problem* problem) {
  const std::optional<IniFile> ini = ParseIni(text, file, problem);
  if (!ini) {
    return false;
  }
  RunningState parsed;
  std::vector<const IniSection*> recordSections;
  for (const IniSection& s : ini->sections) {
    if (s.name != "running") {
      recordSections.push_back(&s);
      continue;
    }
    for (const IniEntry& e : s.entries) {
      bool ok = true;
      if (e.key == "scanningKey") {
        ok = ParseU32(e, &parsed.scanningKey, file, problem);
      } else if (e.key == "decodeLearningMode") {
        ok = ParseU32(e, &parsed.decodeLearningMode, file, problem);
      } else if (e.key == "calibrationCount") {
        ok = ParseU32(e, &parsed.calibrationCount, file, problem);
      } else if (e.key == "calibratedAt") {
        parsed.calibratedAt = e.value;
      } else {
        *problem = Problem{file, e.line, "unknown key " + Quoted(e.key) + " in [running]"};
        return false;
      }
      if (!ok) {
        return false;
      }
    }
  }
  if (!recordSections.empty()) {
    RecordBytes record;
    if (!ParseRecord(*ini, recordSections, &record, problem)) {
      return false;
    }
    parsed.options = record;
  }
  *running = std::move(parsed);
  return true;
}

namespace {

// An optional file: missing gives what `missing` makes, unreadable a problem, else `parse`.
template <typename T, typename Missing, typename Parse>
bool LoadOptionalFile(const std::string& path, T* out, Problem* problem, Missing missing,
                      Parse parse) {
  std::string text;
  std::string error;
  switch (ReadWholeFile(path, &text, &error)) {
    case ReadResult::kMissing:
      *out = missing();
      return true;
    case ReadResult::kError:
      *problem = Problem{path, 0, error};
      return false;
    case ReadResult::kOk:
      break;
  }
  return parse(text, path, out, problem);
}

}  // namespace

bool LoadTerminal(const std::string& dir, Terminal* terminal, Problem* problem) {
  return LoadOptionalFile(PathIn(dir, kTerminalFile), terminal, problem, BuiltInTerminal,
                          ParseTerminal);
}

bool LoadRunning(const std::string& dir, RunningState* running, Problem* problem) {
  return LoadOptionalFile(
      PathIn(dir, kRunningFile), running, problem, [] { return RunningState{}; }, ParseRunning);
}

ReadResult LoadRecordFile(const std::string& path, RecordBytes* record, Problem* problem) {
  std::string text;
  std::string error;
  const ReadResult read = ReadWholeFile(path, &text, &error);
  if (read == ReadResult::kError) {
    *problem = Problem{path, 0, error};
  }
  if (read != ReadResult::kOk) {
    return read;
  }
  return ParseRecordText(text, path, record, problem) ? ReadResult::kOk : ReadResult::kError;
}

int32_t LoadDefaults(const std::string& dir, const Terminal& terminal, RecordBytes* record,
                     Problem* problem) {
  if (terminal.defaultsFile.empty()) {
    *record = BuiltInDefaults();
    return SKV_OK;
  }
  if (!IsPlainFileName(terminal.defaultsFile)) {
    *problem = Problem{PathIn(dir, kTerminalFile), terminal.defaultsFileLine,
                       "defaults file " + Quoted(terminal.defaultsFile) +
                           " is refused: it must be a plain name inside the state folder"};
    return SKV_ERROR_ARGUMENT;
  }
  const std::string path = PathIn(dir, terminal.defaultsFile);
  switch (LoadRecordFile(path, record, problem)) {
    case ReadResult::kOk:
      return SKV_OK;
    case ReadResult::kMissing:
      *problem = Problem{path, 0, "the defaults file named in terminal.ini does not exist"};
      return SKV_ERROR_FILE;
    case ReadResult::kError:
      break;
  }
  return SKV_ERROR_FILE;
}

std::string TimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return text;
}

std::string CompactTimeText() {
  const std::time_t seconds = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

}  // namespace skvread
