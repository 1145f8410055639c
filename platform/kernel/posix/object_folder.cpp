#include "platform/kernel/posix/object_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/kernel/kernel.h"
#include "platform/kernel/record_files.h"

namespace kernel {

namespace {

std::string Reason(int error) { return std::system_category().message(error); }

std::string CannotExamine(const std::string& path) {
  return "cannot examine " + path + ": " + Reason(errno);
}

// Empty when `path`, of which lstat gave `st`, is a real folder of this user that nobody else
// may enter.
std::string UnsafeBecause(const std::string& path, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) {
    return path + " is a symbolic link";
  }
  if (!S_ISDIR(st.st_mode)) {
    return path + " is not a folder";
  }
  if (st.st_uid != geteuid()) {
    return path + " belongs to another user";
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
  if ((st.st_mode & 077) != 0) {
    return path + " is open to other users (mode " + mode + ")";
  }
  if ((st.st_mode & S_IRWXU) != S_IRWXU) {
    return path + " cannot be used by its owner (mode " + mode + ")";
  }
  return {};
}

std::string UnsafeBecause(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    return CannotExamine(path);
  }
  return UnsafeBecause(path, st);
}

// Whether the umask leaves the owner's bits alone, so that 0700 and 0600 come out as asked. Read
// by setting it, to a mask that only makes what another thread creates meanwhile more private.
bool UmaskKeepsOwnerBits() {
  const mode_t mask = umask(077);
  umask(mask);
  return (mask & S_IRWXU) == 0;
}

// Makes the folder `path` with mode 0700 whatever the umask, and checks it; empty when it is
// private and usable, or when another process made it meanwhile and `checkFound` is false.
std::string MakeFolder(const std::string& path, bool modesExact, bool checkFound) {
  if (mkdir(path.c_str(), 0700) == 0) {
    if (!modesExact && chmod(path.c_str(), 0700) != 0) {
      return "cannot set the mode of " + path + ": " + Reason(errno);
    }
  } else if (errno != EEXIST) {
    return "cannot create " + path + ": " + Reason(errno);
  } else if (!checkFound) {
    return {};
  }
  return UnsafeBecause(path);
}

// Creates the missing folders along `path`, the last of which was found missing; every folder
// made here must come out private and usable. Folders that already exist are left as they are,
// except the last, which is checked once whoever made it.
std::string MakeMissingFolders(const std::string& path, bool modesExact) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (prefix.back() == '/') {
      continue;
    }
    struct stat st {};
    if (lstat(prefix.c_str(), &st) == 0) {
      continue;
    }
    if (errno != ENOENT) {
      return CannotExamine(prefix);
    }
    if (std::string unsafe = MakeFolder(prefix, modesExact, false); !unsafe.empty()) {
      return unsafe;
    }
  }
  return MakeFolder(path, modesExact, true);
}

// Empty when `path` is, or has been made, a safe folder: one that is there is only checked, the
// walk along its path is for a missing one.
std::string MadeSafe(const std::string& path, bool modesExact) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    return UnsafeBecause(path, st);
  }
  if (errno != ENOENT) {
    return CannotExamine(path);
  }
  return MakeMissingFolders(path, modesExact);
}

}  // namespace

std::optional<ObjectFolder> ObjectFolder::Open(const std::string& path, std::string* error) {
  std::string reason;
  const bool modesExact = UmaskKeepsOwnerBits();
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  if (folder.empty()) {
    reason = "no folder given for the named objects";
  } else {
    if (folder.front() != '/') {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof cwd) == nullptr) {
        reason = "cannot resolve " + folder + ": " + Reason(errno);
      } else {
        folder = std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "" : "/") + folder;
      }
    }
    if (reason.empty()) {
      reason = MadeSafe(folder, modesExact);
    }
  }
  if (!reason.empty()) {
    if (error != nullptr) {
      *error = "refusing the folder of the named objects: " + reason;
    }
    return std::nullopt;
  }
  return ObjectFolder(std::move(folder), modesExact);
}

namespace detail {

std::string TemporaryFolder() {
  const char* folder = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (const char* set = secure_getenv(name)) {
      folder = set;
      break;
    }
  }
  struct stat st {};
  return stat(folder, &st) == 0 && S_ISDIR(st.st_mode) ? folder : "/tmp";
}

std::string DefaultObjectFolder(const char* runtimeDir, const std::string& userRuntime,
                                const std::string& temp) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/') {
    return std::string(runtimeDir) + "/skv";
  }
  std::string ignored;
  const bool own = CheckOwnFolder(userRuntime, &ignored) == FolderState::kUsable;
  if (own) {
    return userRuntime + "/skv";
  }
  return temp + "/skv-" + std::to_string(geteuid());
}

}  // namespace detail

std::optional<ObjectFolder> ObjectFolder::OpenDefault(std::string* error) {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  std::string userRuntime;
  std::string temp;
  // The fallbacks are looked up only when they can be chosen: each costs the start a call.
  if (runtimeDir == nullptr || runtimeDir[0] != '/') {
    temp = detail::TemporaryFolder();
    userRuntime = "/run/user/" + std::to_string(geteuid());
  }
  return Open(detail::DefaultObjectFolder(runtimeDir, userRuntime, temp), error);
}

}  // namespace kernel
