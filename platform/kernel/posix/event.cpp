#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/kernel.h"
#include "platform/kernel/posix/object_file.h"

namespace kernel {

namespace {

using detail::LockFile;
using detail::UniqueFd;

constexpr char setByte = '1';
constexpr char clearByte = '0';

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
    return detail::Retry(
        [this] {
          // A set event is taken even after the end is asked for; only the wait gives up.
          return TakeIfSet() ? detail::Attempt::kDone : detail::Attempt::kNotYet;
        },
        timeoutMs);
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
