#include "platform/skvread/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/skvread/record_ini.h"

namespace skvread {

namespace {

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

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

bool ParseU32(const IniEntry& e, uint32_t* out, const std::string& file, Problem* problem) {
  int64_t n;
  if (!ParseNumber(e.value, 0, 0xFFFFFFFFLL, &n)) {
    *problem = Problem{file, e.line, "bad number \"" + e.value + "\" for " + e.key};
    return false;
  }
  *out = static_cast<uint32_t>(n);
  return true;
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
  return dir;
}

std::string PathIn(const std::string& dir, std::string_view name) {
  return dir + "/" + std::string(name);
}

ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return ReadResult::kMissing;
    }
    *error = Errno("cannot read the file");
    return ReadResult::kError;
  }
  std::string data;
  char buffer[8192];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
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
    data.append(buffer, static_cast<size_t>(n));
    if (data.size() > (4u << 20)) {
      *error = "the file is larger than 4 MiB";
      close(fd);
      return ReadResult::kError;
    }
  }
  close(fd);
  *text = std::move(data);
  return ReadResult::kOk;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "/." + base + ".tmp-XXXXXX";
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

void AppendJournal(const std::string& dir, const std::string& line) {
  const std::string path = PathIn(dir, kJournalFile);
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return;  // the journal is for people; an operation never fails because of it
  }
  std::string text = line;
  for (char& c : text) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  text += '\n';
  (void)WriteAll(fd, text);
  close(fd);
}

StateLock::StateLock(const std::string& dir) {
  fd_ = open(PathIn(dir, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

StateLock::~StateLock() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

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
        *problem = Problem{file, e.line, "unknown key \"" + e.key + "\" in [running]"};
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
                       "defaults file \"" + terminal.defaultsFile +
                           "\" is refused: it must be a plain name inside the state folder"};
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
