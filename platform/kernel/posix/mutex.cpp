#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/kernel/posix/object_file.h"
#include "platform/text/utf.h"

namespace kernel {

namespace {

using detail::LockFile;
using detail::UniqueFd;

// Ownership is an exclusive lock on the owner file, which the system drops when the owning
// process dies. Nested waits through the same handle are counted.
class FileMutex final : public Mutex {
 public:
  FileMutex(UniqueFd presence, UniqueFd owner)
      : presence_(std::move(presence)), owner_(std::move(owner)) {}
  ~FileMutex() override {
    if (ownCount_ > 0) {
      LockFile(owner_.get(), LOCK_UN);
    }
  }

  bool Wait() override {
    if (ownCount_ == 0 && !detail::WaitForLock(owner_.get())) {
      return false;
    }
    ++ownCount_;
    return true;
  }

  void Release() override {
    if (ownCount_ == 0) {
      return;
    }
    if (--ownCount_ == 0) {
      LockFile(owner_.get(), LOCK_UN);
    }
  }

 private:
  UniqueFd presence_;
  UniqueFd owner_;
  int ownCount_ = 0;
};

// No mutex, and why.
std::unique_ptr<Mutex> Unmade(std::u16string_view name, const char* reason, std::string* error) {
  if (error != nullptr) {
    *error = "cannot make the mutex " + text::ToUtf8(name) + ": " + reason;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Mutex> Mutex::Create(const ObjectFolder& folder, std::u16string_view name,
                                     bool initialOwner, bool* alreadyExisted, std::string* error) {
  std::string stem = detail::ObjectFileStem(name);
  if (stem.empty()) {
    return Unmade(name, "the name is empty or too long", error);
  }
  std::string base = folder.path() + "/mutex." + stem;
  UniqueFd owner(detail::OpenObjectFile(base + ".owner", &folder));
  if (!owner.valid()) {
    return Unmade(name, std::strerror(errno), error);
  }
  std::optional<detail::JoinedObject> joined = detail::JoinObject(base, &folder);
  if (!joined) {
    return Unmade(name, std::strerror(errno), error);
  }
  bool existed = joined->existed;
  // Let other joiners in before waiting for ownership.
  joined->guard = UniqueFd();
  auto mutex = std::make_unique<FileMutex>(std::move(joined->presence), std::move(owner));
  // As on the terminal, only the process that creates the mutex gets it owned from creation;
  // opening one that exists takes no ownership and never waits.
  if (initialOwner && !existed) {
    mutex->Wait();
  }
  if (alreadyExisted != nullptr) {
    *alreadyExisted = existed;
  }
  return mutex;
}

}  // namespace kernel
