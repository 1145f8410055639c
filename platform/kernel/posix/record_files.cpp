// The records' files on POSIX: a private temporary file, fsync, rename and fsync of the folder.
#include "platform/kernel/record_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kernel/posix/object_file.h"

namespace kernel::detail {

namespace {

std::string Reason() { return std::strerror(errno); }

// The rename or the removal lasts once the folder is on the disk.
void FlushFolder(const std::string& folder) {
  const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) {
    fsync(fd.get());
  }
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
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Empty when the file open as `fd` may be read as a record.
std::string Unusable(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    return "cannot examine it: " + Reason();
  }
  if (!S_ISREG(st.st_mode)) {
    return "it is not a regular file";
  }
  if (st.st_uid != geteuid()) {
    return "it belongs to another user";
  }
  return {};
}

}  // namespace

char PathSeparator() { return '/'; }

FolderState CheckOwnFolder(const std::string& path, std::string* error) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      return FolderState::kMissing;
    }
    *error = "cannot examine " + path + ": " + Reason();
    return FolderState::kRefused;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = path + " is not a folder";
  } else if (st.st_uid != geteuid()) {
    *error = path + " belongs to another user";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    *error = path + " can be written by other users (mode " + mode + ")";
  } else {
    return FolderState::kUsable;
  }
  return FolderState::kRefused;
}

bool WriteWholeFile(const std::string& folder, std::string_view name, std::string_view data,
                    std::string* error) {
  const std::string path = folder + "/" + std::string(name);
  // Named as the driver names its temporary files, so that a write killed half-way is cleared
  // with theirs once its process is gone.
  std::string temp =
      folder + "/." + std::string(name) + ".tmp-" + std::to_string(ThisProcess()) + "-XXXXXX";
  UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.valid()) {
    *error = "cannot create a file in " + folder + ": " + Reason();
    return false;
  }
  std::string failed;
  if (fchmod(fd.get(), 0600) != 0) {
    failed = "cannot set the mode of ";
  } else if (!WriteAll(fd.get(), data)) {
    failed = "cannot write ";
  } else if (fsync(fd.get()) != 0) {
    failed = "cannot flush ";
  } else if (close(fd.Take()) != 0) {
    failed = "cannot close ";
  } else if (rename(temp.c_str(), path.c_str()) != 0) {
    failed = "cannot rename to " + path + " ";
  }
  if (!failed.empty()) {
    *error = failed + temp + ": " + Reason();
    unlink(temp.c_str());
    return false;
  }
  FlushFolder(folder);
  return true;
}

FileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string* data,
                       std::string* error) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) {
      return FileRead::kMissing;
    }
    *error = errno == ELOOP ? "it is a symbolic link" : Reason();
    return FileRead::kError;
  }
  if (std::string why = Unusable(fd.get()); !why.empty()) {
    *error = why;
    return FileRead::kError;
  }
  std::string text(limit + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t n = read(fd.get(), text.data() + size, text.size() - size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      *error = "cannot read it: " + Reason();
      return FileRead::kError;
    }
    if (n == 0) {
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  if (size > limit) {
    *error = "it is larger than " + std::to_string(limit) + " bytes";
    return FileRead::kError;
  }
  text.resize(size);
  *data = std::move(text);
  return FileRead::kOk;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (unlink(path.c_str()) != 0) {
    if (errno == ENOENT) {
      return true;
    }
    *error = "cannot remove " + path + ": " + Reason();
    return false;
  }
  FlushFolder(path.substr(0, path.find_last_of('/')));
  return true;
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

int64_t ThisProcess() { return getpid(); }

bool ProcessRuns(int64_t pid) {
  return pid > 0 && pid <= INT32_MAX && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace kernel::detail
