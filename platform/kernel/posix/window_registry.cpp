#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/posix/object_file.h"
#include "platform/text/utf.h"

namespace kernel {

namespace {

using detail::UniqueFd;

// A registration is "window.<pid>.<slot>.title" holding the title in UTF-8 and the FIFO
// "window.<pid>.<slot>.fg" that the registering process keeps open for reading. Slots let one
// process register several windows.
constexpr std::string_view recordPrefix = "window.";
constexpr std::string_view titleSuffix = ".title";
constexpr std::string_view fifoSuffix = ".fg";
constexpr std::string_view partialSuffix = ".part";
constexpr int maxSlots = 256;
static_assert(maxSlots > 0);

// Largest record read back; titles are far shorter.
constexpr std::size_t maxTitleBytes = 4096;

std::string Stem(const ObjectFolder& folder, pid_t pid, int slot) {
  return folder.path() + "/" + std::string(recordPrefix) + std::to_string(pid) + "." +
         std::to_string(slot);
}

// Opens the FIFO for writing without blocking; fails with ENXIO when nobody reads it.
int OpenForRequest(const std::string& fifoPath) {
  int fd;
  do {
    fd = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadRecord(const std::string& path, std::string* title) {
  int raw;
  do {
    raw = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  } while (raw < 0 && errno == EINTR);
  UniqueFd fd(raw);
  if (!fd.valid()) {
    return false;
  }
  title->clear();
  char buffer[512];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return n == 0;
    }
    title->append(buffer, static_cast<std::size_t>(n));
    if (title->size() > maxTitleBytes) {
      return false;
    }
  }
}

bool IsRegistrationSuffix(std::string_view suffix) {
  return suffix == titleSuffix || suffix == fifoSuffix || suffix == partialSuffix;
}

void RemoveRegistration(const std::string& stem) {
  unlink((stem + std::string(titleSuffix)).c_str());
  unlink((stem + std::string(fifoSuffix)).c_str());
  unlink((stem + std::string(partialSuffix)).c_str());
}

class FifoWindow final : public WindowRegistry {
 public:
  FifoWindow(std::string stem, UniqueFd fifo) : stem_(std::move(stem)), fifo_(std::move(fifo)) {}
  ~FifoWindow() override { RemoveRegistration(stem_); }

  int fd() const override { return fifo_.get(); }

  int TakeRequests() override {
    int taken = 0;
    char buffer[256];
    for (;;) {
      ssize_t n = read(fifo_.get(), buffer, sizeof buffer);
      if (n > 0) {
        taken += static_cast<int>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) {
        continue;
      }
      return taken;
    }
  }

 private:
  std::string stem_;
  UniqueFd fifo_;
};

// A registration name's process id and stem, or pid 0 when `entry` is not one.
pid_t ParseRegistration(std::string_view entry, std::string_view* stem) {
  if (!entry.starts_with(recordPrefix)) {
    return 0;
  }
  std::string_view rest = entry.substr(recordPrefix.size());
  long long pid = 0;
  auto [afterPid, pidError] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (pidError != std::errc() || pid <= 0 || afterPid == rest.data() + rest.size() ||
      *afterPid != '.') {
    return 0;
  }
  int slot = 0;
  const char* slotStart = afterPid + 1;
  auto [afterSlot, slotError] = std::from_chars(slotStart, rest.data() + rest.size(), slot);
  if (slotError != std::errc() || afterSlot == slotStart) {
    return 0;
  }
  *stem = entry.substr(0, static_cast<std::size_t>(afterSlot - entry.data()));
  return static_cast<pid_t>(pid);
}

// The registrations in the folder, by entry name and stem path, with those of processes that
// are gone removed first.
struct Registration {
  std::string entry;
  std::string stem;
};
std::vector<Registration> LiveRegistrations(const ObjectFolder& folder) {
  std::vector<std::string> entries;
  if (DIR* dir = opendir(folder.path().c_str())) {
    while (dirent* entry = readdir(dir)) {
      entries.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  std::vector<Registration> live;
  // A gone process's registration has several entries; it is removed once.
  std::vector<std::string> removed;
  for (const std::string& entry : entries) {
    std::string_view stemName;
    const pid_t pid = ParseRegistration(entry, &stemName);
    if (pid == 0) {
      continue;
    }
    std::string stem = folder.path() + "/" + std::string(stemName);
    if (std::find(removed.begin(), removed.end(), stem) != removed.end()) {
      continue;
    }
    if (kill(pid, 0) != 0 && errno == ESRCH) {
      // The entries listed are all it has: a gone process makes no more.
      for (const std::string& other : entries) {
        std::string_view otherStem;
        if (ParseRegistration(other, &otherStem) == pid && otherStem == stemName &&
            IsRegistrationSuffix(std::string_view(other).substr(otherStem.size()))) {
          unlink((folder.path() + "/" + other).c_str());
        }
      }
      removed.push_back(std::move(stem));
      continue;
    }
    live.push_back({entry, std::move(stem)});
  }
  return live;
}

}  // namespace

std::unique_ptr<WindowRegistry> WindowRegistry::Register(const ObjectFolder& folder,
                                                         std::u16string_view title) {
  // What a killed instance left goes at the next start, not at the next lookup only.
  LiveRegistrations(folder);
  const std::string utf8 = text::ToUtf8(title);
  const pid_t pid = getpid();
  for (int slot = 0; slot < maxSlots; ++slot) {
    const std::string stem = Stem(folder, pid, slot);
    const std::string fifoPath = stem + std::string(fifoSuffix);
    if (mkfifo(fifoPath.c_str(), 0600) != 0) {
      if (errno != EEXIST) {
        return nullptr;
      }
      UniqueFd reader(OpenForRequest(fifoPath));
      if (reader.valid() || errno != ENXIO) {
        continue;  // another registration of this process
      }
      // Left by an earlier process that had our process id.
      RemoveRegistration(stem);
      if (mkfifo(fifoPath.c_str(), 0600) != 0) {
        continue;
      }
    }
    // Its mode whatever the umask, before the title file lets anyone look for it.
    if (!folder.ModesExactAtCreation() && chmod(fifoPath.c_str(), 0600) != 0) {
      unlink(fifoPath.c_str());
      return nullptr;
    }
    int raw;
    do {
      raw = open(fifoPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    } while (raw < 0 && errno == EINTR);
    UniqueFd fifo(raw);
    if (!fifo.valid()) {
      unlink(fifoPath.c_str());
      return nullptr;
    }
    // The record appears whole and only once the FIFO has its reader.
    const std::string partial = stem + std::string(partialSuffix);
    UniqueFd record(
        open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    bool written = record.valid() &&
                   (folder.ModesExactAtCreation() || fchmod(record.get(), 0600) == 0) &&
                   WriteAll(record.get(), utf8);
    record = UniqueFd();
    if (!written || rename(partial.c_str(), (stem + std::string(titleSuffix)).c_str()) != 0) {
      RemoveRegistration(stem);
      return nullptr;
    }
    return std::make_unique<FifoWindow>(stem, std::move(fifo));
  }
  return nullptr;
}

namespace {

// Finds a live registration of `title`; with `request`, also asks its process to come forward.
bool ReachWindow(const ObjectFolder& folder, std::u16string_view title, bool request) {
  const std::string wanted = text::ToUtf8(title);
  for (const auto& [entry, stem] : LiveRegistrations(folder)) {
    if (!entry.ends_with(titleSuffix)) {
      continue;
    }
    std::string registered;
    if (!ReadRecord(stem + std::string(titleSuffix), &registered) || registered != wanted) {
      continue;
    }
    UniqueFd fifo(OpenForRequest(stem + std::string(fifoSuffix)));
    if (!fifo.valid()) {
      if (errno == ENXIO || errno == ENOENT) {
        RemoveRegistration(stem);  // its process id now belongs to another process
      }
      continue;
    }
    if (!request) {
      return true;
    }
    const char byte = 1;
    ssize_t n;
    do {
      n = write(fifo.get(), &byte, 1);
    } while (n < 0 && errno == EINTR);
    // A full FIFO still holds requests it has not taken.
    if (n == 1 || errno == EAGAIN) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool WindowRegistry::Exists(const ObjectFolder& folder, std::u16string_view title) {
  return ReachWindow(folder, title, false);
}

bool WindowRegistry::BringForward(const ObjectFolder& folder, std::u16string_view title) {
  return ReachWindow(folder, title, true);
}

}  // namespace kernel
