#include "platform/kernel/posix/object_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>

#include "platform/kernel/posix/signal_wait.h"

namespace kernel::detail {

namespace {

// Retries poll at a growing interval up to this bound.
constexpr int maxPollMs = 16;
static_assert(maxPollMs > 0);

// Leaves room for the kind prefix and the ".owner"/".lock" suffixes within NAME_MAX.
constexpr std::size_t maxStemLength = 200;

constexpr char hexDigits[] = "0123456789abcdef";
static_assert(sizeof(hexDigits) == 17);

bool IsPlainUnit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'_';
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = other.Take();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

int UniqueFd::Take() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool LockFile(int fd, int operation) {
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool Retry(const std::function<Attempt()>& attempt, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline;  // read once the first attempt is not done: most are
  int pollMs = 1;
  for (bool first = true;; first = false) {
    switch (attempt()) {
      case Attempt::kDone:
        return true;
      case Attempt::kFailed:
        return false;
      case Attempt::kNotYet:
        break;
    }
    int waitMs = pollMs;
    if (timeoutMs >= 0) {
      if (first) {
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        return false;
      }
      waitMs = static_cast<int>(std::min<long long>(left, pollMs));
    }
    if (WaitReadable(-1, waitMs) == Woken::kEnding) {
      return false;
    }
    pollMs = std::min(pollMs * 2, maxPollMs);
  }
}

bool WaitForLock(int fd) {
  if (SignalsTaken().ending) {
    return false;
  }
  // A free lock is taken at once, with no look at the signals; a held one is waited for beside
  // them, so an ending signal that came before ends the first wait. A blocking flock cannot be
  // polled beside the signals, so only a lock that is held costs the retries.
  return Retry(
      [fd] {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
          return Attempt::kDone;
        }
        return errno == EWOULDBLOCK || errno == EINTR ? Attempt::kNotYet : Attempt::kFailed;
      },
      -1);
}

namespace {

int OpenExisting(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Makes the file with mode 0600 whatever the umask: under a name of its own first, so that no
// other process opens it before its mode is set. Another process may have made it meanwhile.
void MakeObjectFile(const std::string& path) {
  std::string temp = path + ".new-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  const bool ready = fchmod(fd, 0600) == 0;
  close(fd);
  if (ready) {
    link(temp.c_str(), path.c_str());
  }
  unlink(temp.c_str());
}

}  // namespace

int OpenObjectFile(const std::string& path, const ObjectFolder* createIn) {
  if (createIn != nullptr && createIn->ModesExactAtCreation()) {
    // Made 0600 by the open itself, so no process finds it with another mode.
    int fd;
    do {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }
  const int fd = OpenExisting(path);
  if (fd >= 0 || errno != ENOENT || createIn == nullptr) {
    return fd;
  }
  MakeObjectFile(path);
  return OpenExisting(path);
}

std::optional<JoinedObject> JoinObject(const std::string& base, const ObjectFolder* createIn) {
  const bool mayCreate = createIn != nullptr;
  JoinedObject joined;
  joined.guard = UniqueFd(OpenObjectFile(base + ".lock", createIn));
  if (!joined.guard.valid() || !LockFile(joined.guard.get(), LOCK_EX)) {
    return std::nullopt;
  }
  joined.presence = UniqueFd(OpenObjectFile(base, createIn));
  if (!joined.presence.valid()) {
    return std::nullopt;
  }
  if (LockFile(joined.presence.get(), LOCK_EX | LOCK_NB)) {
    if (!mayCreate) {
      return std::nullopt;
    }
    joined.existed = false;
  } else if (errno == EWOULDBLOCK) {
    joined.existed = true;
  } else {
    return std::nullopt;
  }
  // Only joiners lock the presence file exclusively, and they all hold the guard, so taking
  // the shared lock cannot block here.
  if (!LockFile(joined.presence.get(), LOCK_SH)) {
    return std::nullopt;
  }
  return joined;
}

std::string ObjectFileStem(std::u16string_view name) {
  std::string stem;
  for (char16_t unit : name) {
    if (IsPlainUnit(unit)) {
      stem += static_cast<char>(unit);
      continue;
    }
    stem += '-';
    for (int shift = 12; shift >= 0; shift -= 4) {
      stem += hexDigits[(unit >> shift) & 0xF];
    }
  }
  if (stem.size() > maxStemLength) {
    return {};
  }
  return stem;
}

}  // namespace kernel::detail
