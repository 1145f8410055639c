/*
 * Moves a block of bytes to and from disk with plain POSIX calls, carrying on after interrupted
 * and partial transfers. A write fills a separate file and renames it over the target only once
 * the data is flushed and closed, so a failure before the rename leaves the old content in place.
 * A read has to match the buffer's length exactly.
 */
#include "bench/raw_record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace bench {

namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Zero counts as failure too, since retrying without progress might never end.
    if (n <= 0) {
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteRawAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The path "conf/a.bin" gives "conf/.a.bin.tmp-XXXXXX"; sharing the folder matters because
  // rename cannot cross file systems.
  std::string temp = dir + "/." + base + ".tmp-XXXXXX";
  // mkstemp replaces the X characters in place, so temp holds the real name for the rename and
  // unlink.
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    return false;
  }
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  // The close comes first in the condition so that it runs even after a failed write.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename is only durable once the folder is flushed too.
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

bool ReadRaw(const std::string& path, std::span<uint8_t> bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  size_t got = 0;
  while (true) {
    uint8_t extra;
    // One byte past the end proves the file is not longer than the record.
    const bool full = got == bytes.size();
    const ssize_t n = full ? read(fd, &extra, 1) : read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 || (full && n > 0)) {
      close(fd);
      return false;
    }
    // End of file: a short file leaves got below the buffer's size, and the final comparison then
    // returns false.
    if (n == 0) {
      break;
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == bytes.size();
}

}  // namespace bench
