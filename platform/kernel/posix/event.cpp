#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/kernel/kernel.h"
#include "platform/kernel/posix/object_file.h"

namespace kernel {

namespace {

using detail::LockFile;
using detail::UniqueFd;

constexpr char setByte = '1';
constexpr char clearByte = '0';

// Waiters poll at a growing interval up to this bound.
constexpr int maxPollMs = 16;
static_assert(maxPollMs > 0);

// The state is one byte in the object's guard file, read and changed only under its lock, so
// that a waiter that sees the event set also resets it before any other waiter looks.
class FileEvent final : public Event {
 public:
  FileEvent(UniqueFd state, UniqueFd presence)
      : state_(std::move(state)), presence_(std::move(presence)) {}

  void Set() override {
    if (!LockFile(state_.get(), LOCK_EX)) {
      return;
    }
    Store(setByte);
    LockFile(state_.get(), LOCK_UN);
  }

  bool Wait(int timeoutMs) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int pollMs = 1;
    for (;;) {
      if (TakeIfSet()) {
        return true;
      }
      if (EndingRequested()) {
        return false;
      }
      int sleepMs = pollMs;
      if (timeoutMs >= 0) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
          return false;
        }
        sleepMs = static_cast<int>(std::min<long long>(left, pollMs));
      }
      Sleep(sleepMs);
      pollMs = std::min(pollMs * 2, maxPollMs);
    }
  }

  void UnlockAfterJoin() { LockFile(state_.get(), LOCK_UN); }

  // The caller holds the state lock.
  void Store(char value) {
    while (pwrite(state_.get(), &value, 1, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  bool TakeIfSet() {
    if (!LockFile(state_.get(), LOCK_EX)) {
      return false;
    }
    char value = clearByte;
    ssize_t got;
    do {
      got = pread(state_.get(), &value, 1, 0);
    } while (got < 0 && errno == EINTR);
    bool set = got == 1 && value == setByte;
    if (set) {
      Store(clearByte);
    }
    LockFile(state_.get(), LOCK_UN);
    return set;
  }

  UniqueFd state_;
  UniqueFd presence_;
};

std::string EventBase(const ObjectFolder& folder, std::u16string_view name) {
  std::string stem = detail::ObjectFileStem(name);
  if (stem.empty()) {
    return {};
  }
  return folder.path() + "/event." + stem;
}

}  // namespace

std::unique_ptr<Event> Event::Create(const ObjectFolder& folder, std::u16string_view name,
                                     bool initialState, bool* alreadyExisted) {
  std::string base = EventBase(folder, name);
  if (base.empty()) {
    return nullptr;
  }
  std::optional<detail::JoinedObject> joined = detail::JoinObject(base, &folder);
  if (!joined) {
    return nullptr;
  }
  bool existed = joined->existed;
  auto event = std::make_unique<FileEvent>(std::move(joined->guard), std::move(joined->presence));
  // A new event starts from its own initial state, whatever a dead holder left in the file;
  // an existing one keeps its state.
  if (!existed) {
    event->Store(initialState ? setByte : clearByte);
  }
  // The guard lock taken by JoinObject is the state lock; the handle keeps the file open.
  event->UnlockAfterJoin();
  if (alreadyExisted != nullptr) {
    *alreadyExisted = existed;
  }
  return event;
}

std::unique_ptr<Event> Event::Open(const ObjectFolder& folder, std::u16string_view name) {
  std::string base = EventBase(folder, name);
  if (base.empty()) {
    return nullptr;
  }
  std::optional<detail::JoinedObject> joined = detail::JoinObject(base, nullptr);
  if (!joined) {
    return nullptr;
  }
  auto event = std::make_unique<FileEvent>(std::move(joined->guard), std::move(joined->presence));
  event->UnlockAfterJoin();
  return event;
}

}  // namespace kernel
