// The driver's files on POSIX: O_NOFOLLOW opens, flock, fsync and rename.
#include "platform/skvread/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace skvread::files {

namespace {

// Reads errno, so it has to run before another call that may change it.
std::string Reason() { return std::strerror(errno); }
std::string Errno(const std::string& what) { return what + ": " + Reason(); }

// Only the nine permission bits are shown: 0100644 gives "644". Three digits and the NUL fit the
// buffer.
std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(mode & 0777));
  return text;
}

// Empty for a regular file.
std::string NotRegular(mode_t mode) {
  if (S_ISREG(mode)) {
    return {};
  }
  if (S_ISLNK(mode)) {
    return "it is a symbolic link, which the driver does not follow";
  }
  if (S_ISDIR(mode)) {
    return "it is a folder, not a regular file";
  }
  if (S_ISFIFO(mode)) {
    return "it is a FIFO, not a regular file";
  }
  return "it is a device or a socket, not a regular file";
}

int Fd(intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

bool IsSeparator(char c) { return c == '/'; }

char Separator() { return '/'; }

bool IsReservedInName(char c) { return c == '\0'; }

// The name is its own key, so "A.ini" and "a.ini" have different keys.
std::string NameKey(std::string_view name) { return std::string(name); }

// Works from the deepest folder upwards: for /a/b/c it calls itself for /a/b and then /a until it
// finds one that exists, and creates the rest on the way back. stat follows links, so a link to a
// folder will do. A folder that already exists keeps its mode.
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
  // The slash > 0 test ends the recursion at a path such as /a, whose parent is the root.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) {
    return false;
  }
  if (mkdir(path.c_str(), 0700) != 0) {
    if (errno == EEXIST) {
      return true;  // another process made it
    }
    *error = Errno("cannot create " + path);
    return false;
  }
  // Its mode whatever the umask.
  if (chmod(path.c_str(), 0700) != 0) {
    *error = Errno("cannot set the mode of " + path);
    return false;
  }
  return true;
}

namespace {

// Empty for a folder that may serve, else why not.
std::string Unsafe(const std::string& path, const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) {
    return path + " is not a folder";
  }
  if (st.st_uid != geteuid()) {
    return path + " belongs to another user";
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return path + " can be written by other users (mode " + ModeText(st.st_mode) + ")";
  }
  if ((st.st_mode & S_IRWXU) != S_IRWXU) {
    return path + " cannot be used by its owner (mode " + ModeText(st.st_mode) + ")";
  }
  return {};
}

}  // namespace

FolderState CheckFolder(const std::string& path, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      return FolderState::kMissing;
    }
    *error = Errno("cannot examine the state folder " + path);
    return FolderState::kRefused;
  }
  if (const std::string unsafe = Unsafe(path, st); !unsafe.empty()) {
    *error = "refusing the state folder: " + unsafe;
    return FolderState::kRefused;
  }
  return FolderState::kUsable;
}

FolderState KnownFolder::Check(const std::string& path, std::string* error) {
  struct stat st;
  // Only this process changes its user: the judgement of its folder stands while the folder does.
  if (handle_ != kNone && path == path_ && stat(path.c_str(), &st) == 0 &&
      device_ == static_cast<uint64_t>(st.st_dev) && file_ == static_cast<uint64_t>(st.st_ino) &&
      owner_ == static_cast<uint64_t>(st.st_uid) && kind_ == static_cast<uint32_t>(st.st_mode)) {
    return FolderState::kUsable;
  }
  Forget();
  // What is judged and remembered is the folder the open finds; one it cannot open is judged by
  // its path, which tells why.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return CheckFolder(path, error);
  }
  if (fstat(fd, &st) != 0) {
    close(fd);
    return CheckFolder(path, error);
  }
  if (const std::string unsafe = Unsafe(path, st); !unsafe.empty()) {
    close(fd);
    *error = "refusing the state folder: " + unsafe;
    return FolderState::kRefused;
  }
  handle_ = fd;
  path_ = path;
  device_ = static_cast<uint64_t>(st.st_dev);
  file_ = static_cast<uint64_t>(st.st_ino);
  owner_ = static_cast<uint64_t>(st.st_uid);
  kind_ = static_cast<uint32_t>(st.st_mode);
  return FolderState::kUsable;
}

void KnownFolder::Forget() {
  if (handle_ != kNone) {
    close(Fd(handle_));
    handle_ = kNone;
  }
}

// Returns the number of bytes read, which may be less than asked for, 0 at the end of the file, or
// -1 with the error set. A read broken off by a signal is started again.
int64_t File::Read(char* buffer, size_t size, std::string* error) {
  while (true) {
    const ssize_t n = read(Fd(handle_), buffer, size);
    if (n >= 0 || errno != EINTR) {
      if (n < 0) {
        *error = Reason();
      }
      return n;
    }
  }
}

// pread leaves the file's offset where it was, so calls to this do not disturb a sequence of Read
// calls.
int64_t File::ReadAt(uint64_t offset, char* buffer, size_t size, std::string* error) {
  while (true) {
    const ssize_t n = pread(Fd(handle_), buffer, size, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) {
      if (n < 0) {
        *error = Reason();
      }
      return n;
    }
  }
}

// One write may take only part of the data, so the loop drops what was written and goes on with
// the rest. After a failure the part already written stays in the file. The error pointer may be
// null here.
bool File::Write(std::string_view data, std::string* error) {
  while (!data.empty()) {
    const ssize_t n = write(Fd(handle_), data.data(), data.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (error != nullptr) {
        *error = Reason();
      }
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The data goes out in a single write, so that on an appending file it lands in one piece. A short
// write is not continued, since another process could have appended in between; the part is cut
// off again where possible and the call fails.
bool File::Append(std::string_view data, std::string* error) {
  ssize_t n;
  do {
    n = write(Fd(handle_), data.data(), data.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(data.size())) {
    return true;
  }
  if (n < 0) {
    *error = Reason();
    return false;
  }
  *error = "only " + std::to_string(n) + " of " + std::to_string(data.size()) +
           " bytes could be written (the disk is full)";
  // The offset of an appending file is the end of what it wrote; the lock keeps other
  // processes from appending while the cut part goes.
  const off_t end = lseek(Fd(handle_), 0, SEEK_CUR);
  // If 40 of 100 bytes went to a file of 1000, end is 1040 and the file is cut back to 1000. The
  // end >= n test also rules out a failed lseek, which gives -1.
  if (n > 0 && end >= n && flock(Fd(handle_), LOCK_EX) == 0) {
    struct stat st;
    // Any other size means the part is no longer the last thing in the file, and cutting would
    // take someone else's bytes.
    if (fstat(Fd(handle_), &st) == 0 && st.st_size == end) {
      (void)ftruncate(Fd(handle_), end - n);
    }
    flock(Fd(handle_), LOCK_UN);
  }
  return false;
}

int64_t File::Size() const {
  struct stat st;
  return fstat(Fd(handle_), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool File::Flush(std::string* error) {
  if (fsync(Fd(handle_)) != 0) {
    *error = Reason();
    return false;
  }
  return true;
}

// Waits as long as another holder keeps the lock. flock is advisory: it holds back only those who
// also ask for it, and it belongs to the open file, so two separate opens in one process exclude
// each other too.
bool File::Lock(std::string* error) {
  while (flock(Fd(handle_), LOCK_EX) != 0) {
    if (errno != EINTR) {
      *error = Reason();
      return false;
    }
  }
  return true;
}

void File::Unlock() { flock(Fd(handle_), LOCK_UN); }

// The folder the call judged, held open: its own look has just found it at its path, so what lies
// in it is looked up from there rather than along the whole path again.
struct InFolder {
  // Its handle when `in` holds the folder `dir`, else -1.
  static int Handle(const KnownFolder* in, std::string_view dir) {
    return in != nullptr && in->handle_ != KnownFolder::kNone && in->path_ == dir ? Fd(in->handle_)
                                                                                  : -1;
  }
  static int Lstat(const KnownFolder* in, const std::string& path, struct stat* st) {
    const size_t slash = path.find_last_of('/');
    const int folder =
        slash == std::string::npos ? -1 : Handle(in, std::string_view(path).substr(0, slash));
    return folder < 0 ? lstat(path.c_str(), st)
                      : fstatat(folder, path.c_str() + slash + 1, st, AT_SYMLINK_NOFOLLOW);
  }
};

bool File::IsAt(const std::string& path, const KnownFolder* in) const {
  struct stat there;
  return id_.file != 0 && InFolder::Lstat(in, path, &there) == 0 &&
         id_.device == static_cast<uint64_t>(there.st_dev) &&
         id_.file == static_cast<uint64_t>(there.st_ino);
}

bool File::Close(std::string* error) {
  if (handle_ == kNone) {
    return true;
  }
  const bool ok = close(Fd(handle_)) == 0;
  if (!ok && error != nullptr) {
    *error = Reason();
  }
  // The handle is given up even when close fails: its number may already belong to another file,
  // which a second close would hit. Later calls return true at once.
  handle_ = kNone;
  return ok;
}

namespace {

// A file made with mode 0600 whatever the umask.
int CreateUnique(std::string& name) {
  // The name must end in XXXXXX; mkostemp replaces those six characters in place, so the caller's
  // string then holds the real name.
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0 && fchmod(fd, 0600) != 0) {
    // close and unlink may change errno, which the callers turn into the message.
    const int why = errno;
    close(fd);
    unlink(name.c_str());
    errno = why;
    return -1;
  }
  return fd;
}

// Makes a missing state file under a temporary name with its mode set, and links it to its own
// name, so that no process opens it before it is 0600. Another process may have made it first.
bool MakePrivateFile(const std::string& path, std::string* error) {
  // Without a slash, npos + 1 wraps to 0 and the folder part is empty. For /s/log the temporary
  // name is /s/.log.tmp-<pid>-XXXXXX, in the same folder because a hard link cannot cross file
  // systems.
  const size_t slash = path.find_last_of('/') + 1;
  std::string temp = path.substr(0, slash) + "." + path.substr(slash) + ".tmp-" +
                     std::to_string(ProcessId()) + "-XXXXXX";
  const int fd = CreateUnique(temp);
  if (fd < 0) {
    *error = Errno("cannot create the file");
    return false;
  }
  close(fd);
  // link never replaces an existing name, so a file that another process made first keeps its
  // content, and EEXIST counts as success.
  const bool linked = link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST;
  if (!linked) {
    *error = Errno("cannot create the file");
  }
  // Only the temporary name goes; a file that was linked lives on under its own name.
  unlink(temp.c_str());
  return linked;
}

}  // namespace

// Each round examines the path, makes the file if it is missing and the access is not kRead, opens
// it, and examines what was opened. The device and inode handed to Take are what IsAt compares
// later.
Opened OpenStateFile(const std::string& path, Access access, File* file, std::string* error) {
  const bool create = access != Access::kRead;
  const int flags = access == Access::kRead     ? O_RDONLY
                    : access == Access::kAppend ? O_RDWR | O_APPEND
                                                : O_RDWR;
  // A file made here may be removed again before it is opened (by `skvread reset`): a few tries.
  for (int attempt = 0;; ++attempt) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        *error = Errno("cannot examine the file");
        return Opened::kError;
      }
      if (!create) {
        return Opened::kMissing;
      }
      if (!MakePrivateFile(path, error)) {
        return Opened::kError;
      }
    } else if (std::string why = NotRegular(st.st_mode); !why.empty()) {
      *error = why;
      return Opened::kError;
    }
    // Examined above, but it may have been swapped since: the open itself follows no link and
    // waits for no writer, and what it opened is examined again.
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      // Attempts 0, 1 and 2 start over when the file has vanished; the fourth failure is reported
      // as missing.
      if (errno == ENOENT && create && attempt < 3) {
        continue;
      }
      if (errno == ENOENT) {
        return Opened::kMissing;
      }
      *error = errno == ELOOP ? "it is a symbolic link, which the driver does not follow"
                              : Errno("cannot open the file");
      return Opened::kError;
    }
    // fstat fills st again, so the identity passed on below is that of the opened file and not of
    // whatever lstat saw.
    const std::string why =
        fstat(fd, &st) != 0 ? Errno("cannot examine the file") : NotRegular(st.st_mode);
    if (!why.empty()) {
      *error = why;
      // The File has not taken the descriptor yet, so it must be closed here.
      close(fd);
      return Opened::kError;
    }
    file->Take(fd, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    return Opened::kOk;
  }
}

// Unlike OpenStateFile this follows links and accepts whatever open accepts. It passes no identity
// to Take.
Opened OpenUserFile(const std::string& path, File* file, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    *error = std::strerror(why);
    return why == ENOENT ? Opened::kMissing : Opened::kError;
  }
  file->Take(fd);
  return Opened::kOk;
}

std::optional<Stamp> StampOf(const std::string& path, bool* missing, const KnownFolder* in) {
  struct stat st;
  const bool found = InFolder::Lstat(in, path, &st) == 0;
  if (missing != nullptr) {
    *missing = !found && errno == ENOENT;
  }
  if (!found) {
    return std::nullopt;
  }
  return Stamp{static_cast<uint64_t>(st.st_dev),
               static_cast<uint64_t>(st.st_ino),
               static_cast<uint64_t>(st.st_size),
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
               static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
               static_cast<uint32_t>(st.st_mode)};
}

// An empty answer means the file may be replaced. A link passes because rename replaces the link
// and leaves its target alone.
std::string Unreplaceable(const Stamp& stamp) {
  const auto mode = static_cast<mode_t>(stamp.kind);
  if (S_ISLNK(mode)) {
    return {};
  }
  if (!S_ISREG(mode)) {
    return NotRegular(mode);
  }
  // rename asks for write permission on the folder, not on the file, so a file with mode 0444
  // would be replaced without this test.
  if ((mode & S_IWUSR) == 0) {
    return "it is write-protected (mode " + ModeText(mode) + ")";
  }
  return {};
}

// The path goes in as a prefix and comes back as the full name, but only on success.
bool CreateTemporary(std::string* path, File* file, std::string* error) {
  std::string name = *path + "XXXXXX";
  const int fd = CreateUnique(name);
  if (fd < 0) {
    *error = Reason();
    return false;
  }
  *path = name;
  file->Take(fd);
  return true;
}

bool Replace(const std::string& from, const std::string& to, std::string* error,
             const KnownFolder* folder) {
  if (rename(from.c_str(), to.c_str()) != 0) {
    *error = Reason();
    return false;
  }
  // The rename itself lasts once the folder is on the disk.
  const size_t slash = to.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : to.substr(0, slash);
  if (const int held = InFolder::Handle(folder, dir); held >= 0) {
    fsync(held);
    return true;
  }
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

bool Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

Removed Remove(const std::string& path, std::string* error) {
  if (unlink(path.c_str()) == 0) {
    return Removed::kYes;
  }
  if (errno == ENOENT) {
    return Removed::kMissing;
  }
  *error = Reason();
  return Removed::kError;
}

// The names come in no particular order and include "." and "..". A folder that cannot be opened
// gives an empty list, the same as one without names.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) {
    return names;
  }
  while (const dirent* entry = readdir(folder)) {
    names.emplace_back(entry->d_name);
  }
  closedir(folder);
  return names;
}

bool MayHoldFilesOpen() { return true; }

namespace {

// Every driver call names its process several times; a forked child learns its own id anew.
std::atomic<pid_t> knownPid{0};

// Runs in the child after a fork; 0 makes the next ProcessId call ask the system again.
void ForgetPid() { knownPid.store(0, std::memory_order_relaxed); }

}  // namespace

int64_t ProcessId() {
  // The handler is registered once, on the first call. If that fails, the stored id is not relied
  // on and each call uses getpid.
  static const bool forgottenAtFork = pthread_atfork(nullptr, nullptr, ForgetPid) == 0;
  pid_t pid = knownPid.load(std::memory_order_relaxed);
  if (pid == 0 || !forgottenAtFork) {
    pid = getpid();
    knownPid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

// Signal 0 delivers nothing and only checks that the process exists. A failure other than ESRCH,
// such as EPERM for another user's process, still means that it runs.
bool ProcessRuns(int64_t pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace skvread::files
