#pragma once
// What the named objects share: file descriptors that close themselves, whole-file locks and
// the mapping of object names to file names inside the private folder.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/kernel.h"

namespace kernel::detail {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Take()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Take();

 private:
  int fd_ = -1;
};

// flock() with EINTR retried; `operation` is LOCK_SH, LOCK_EX or LOCK_UN, optionally | LOCK_NB.
bool LockFile(int fd, int operation);
enum class Attempt { kDone, kNotYet, kFailed };
// Makes `attempt` at once, then again at a growing interval until it is done (true), it fails,
// `timeoutMs` pass (-1: no limit) or the end of the program is asked for (false); a signal
// that ends the program ends the wait between two attempts at once.
bool Retry(const std::function<Attempt()>& attempt, int timeoutMs);
// flock(LOCK_EX) without time limit that gives up, false, once the end of the program is asked
// for, also before the call.
bool WaitForLock(int fd);

// Opens a file of the folder, never through a symbolic link, creating it (0600) in `createIn`
// when given; -1 on failure.
int OpenObjectFile(const std::string& path, const ObjectFolder* createIn);

// A file name made only of [A-Za-z0-9_] and "-hhhh" escapes of every other UTF-16 unit, so
// that no name can leave the folder or meet another name. Empty when the name is empty or
// too long for a file name.
std::string ObjectFileStem(std::u16string_view name);

// A handle's share of a named object. Every open handle holds a shared lock on the presence
// file; the guard file serialises the test for other holders, so that a file left behind by
// a process that died does not count, while another handle of this process does.
struct JoinedObject {
  UniqueFd guard;     // locked exclusively on return from JoinObject
  UniqueFd presence;  // locked shared
  bool existed = false;
};

// Joins the object whose files start with `base`. Without `createIn` an object that no handle
// holds is not joined (nullopt).
std::optional<JoinedObject> JoinObject(const std::string& base, const ObjectFolder* createIn);

}  // namespace kernel::detail
