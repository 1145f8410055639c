#pragma once
// The kernel objects the tool shares with other processes, sleeping and library loading.
//
// Named mutexes and events live per user in a private folder ($XDG_RUNTIME_DIR/skv when that is
// an absolute path, else /run/user/UID/skv when that folder is the user's own, else a 0700
// folder under the system's temporary folder named with the user id). A folder that someone
// else owns or that is open to others is refused. An object that a process owned is released
// when the process dies.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

// The private folder of the named objects.
class ObjectFolder {
 public:
  // Finds or creates the user's folder; nullopt, with the reason in `error`, when it is unsafe
  // or cannot be made.
  static std::optional<ObjectFolder> OpenDefault(std::string* error);
  // The same checks on a given folder (tests).
  static std::optional<ObjectFolder> Open(const std::string& path, std::string* error);
  const std::string& path() const { return path_; }
  // Whether files and folders made in it with the owner's bits alone come out with that mode as
  // they are made, the umask at the opening leaving those bits be; else each mode is set after.
  bool ModesExactAtCreation() const { return modesExact_; }

 private:
  explicit ObjectFolder(std::string path, bool modesExact = false)
      : path_(std::move(path)), modesExact_(modesExact) {}
  std::string path_;
  bool modesExact_ = false;
};

class Mutex {
 public:
  // Creates the mutex, or opens it when another process already has it; `alreadyExisted` tells
  // which. With `initialOwner` the caller owns a mutex it has just created; one that existed is
  // opened without ownership and without waiting. nullptr, with the reason in `error` when
  // given, when no handle can be had.
  static std::unique_ptr<Mutex> Create(const ObjectFolder& folder, std::u16string_view name,
                                       bool initialOwner, bool* alreadyExisted = nullptr,
                                       std::string* error = nullptr);
  virtual ~Mutex() = default;  // closing releases ownership
  // Without time limit: true once the caller owns it; false when it cannot be had or the end of
  // the program is asked for first (EndingRequested).
  virtual bool Wait() = 0;
  virtual void Release() = 0;
};

class Event {
 public:
  // An auto-reset event, created not set unless `initialState`.
  static std::unique_ptr<Event> Create(const ObjectFolder& folder, std::u16string_view name,
                                       bool initialState = false, bool* alreadyExisted = nullptr);
  // Opens an event that exists; nullptr when there is none.
  static std::unique_ptr<Event> Open(const ObjectFolder& folder, std::u16string_view name);
  virtual ~Event() = default;
  virtual void Set() = 0;
  // Waits until set (and resets it); timeoutMs < 0 waits without limit. True when it was set;
  // false at the time-out or once the end of the program is asked for.
  virtual bool Wait(int timeoutMs) = 0;
};

// Ends early once the end of the program is asked for (or was, before the call).
void Sleep(int milliseconds);

// The end of the program asked for from outside it. On POSIX that is every signal that can be
// caught and whose default action ends the process, but for the crash signals (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP), after which nothing can be trusted to go
// on: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
// SIGPROF, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals. They are blocked from then on and
// taken from a descriptor (SignalDescriptor) that every wait above polls, so that the wait
// gives up however early or late the signal comes; each is one flag however many come. SIGXFSZ
// is ignored instead, so that a write past the file-size limit fails with an error and the
// files stay whole. The mask outlives an exec: a program started from here must be given its
// own. False, with errno, when there is no descriptor (nothing is blocked then). On Windows
// nothing is caught: the console's Ctrl-C keeps its own handling.
bool CatchEndingSignals();
// Takes the signals that wait, without waiting.
bool EndingRequested();
// Readable while a signal waits to be taken, for a wait of the caller's own to poll beside what
// it waits for (then EndingRequested, or TakeSignal); -1 when nothing is caught.
int SignalDescriptor();
// A signal that the caller blocks besides the ending ones is taken from the same descriptor and
// kept, by whichever wait takes it, until TakeSignal says once that it came. POSIX only.
bool TakeSignal(int sig);
// What the signals taken so far say, without taking more (the descriptor no longer shows them):
// whether the end is asked for, and whether another such signal waits for TakeSignal.
struct TakenSignals {
  bool ending = false;
  bool others = false;
};
TakenSignals SignalsTaken();

// A library loaded from the platform's library folder by absolute path, never from the
// current directory or the loader's search path. On POSIX a folder or file that anyone but root
// or this user owns, or that others may write, is not loaded from; `problem` then says why. On
// Windows the folder is the executable's own, and what may write it is the installer's matter.
class Library {
 public:
  static std::unique_ptr<Library> Load(const std::string& libraryFolder, std::u16string_view name,
                                       std::string* problem = nullptr);
  virtual ~Library() = default;                       // unloads
  virtual void* Find(std::string_view function) = 0;  // nullptr when missing
};

// The platform's library folder: lib/skvset/platform beside the bin/ folder that holds the
// running program's real file, resolved on the first call. Empty when that file is unknown.
std::string PlatformLibraryFolder();

// Top-level windows across processes: a running instance registers its titles; another
// process can ask it to come to the foreground.
class WindowRegistry {
 public:
  // Registers this process's top-level window title. The returned registration's fd() becomes
  // readable when another process asks for the window; TakeRequests() clears that.
  static std::unique_ptr<WindowRegistry> Register(const ObjectFolder& folder,
                                                  std::u16string_view title);
  // Finds a live process that registered `title` and asks it to come forward. False when none.
  static bool BringForward(const ObjectFolder& folder, std::u16string_view title);
  // Whether a live process has registered `title`.
  static bool Exists(const ObjectFolder& folder, std::u16string_view title);
  virtual ~WindowRegistry() = default;
  virtual int fd() const = 0;
  virtual int TakeRequests() = 0;  // how many requests arrived since the last call
};

// The user's state folder, where the scanner driver keeps its files: $SKVREAD_HOME, else
// $XDG_STATE_HOME/skvread when that is absolute, else ~/.local/state/skvread (on Windows
// %SKVREAD_HOME%, else %LOCALAPPDATA%\skvread), without trailing separators; read anew on every
// call. nullopt with the reason when none of these is set.
std::optional<std::string> UserStateFolder(std::string* error);

// Small records that outlast the process, a crash and a power cut, as the terminal's persistent
// registry keeps them: one file each in a folder, written whole or not at all, flushed before
// the write returns, and the user's alone. Each holds a number and the process that wrote it.
class RecordFolder {
 public:
  // In the user's state folder. When there is none, every write fails with the reason and no
  // record is found.
  static RecordFolder UserDefault();
  // In `path`, a folder that must exist (tests).
  explicit RecordFolder(std::string path, std::string problem = {})
      : path_(std::move(path)), problem_(std::move(problem)) {}
  const std::string& path() const { return path_; }

  struct Record {
    uint32_t value = 0;
    int64_t writer = 0;       // the process that wrote it
    bool writerRuns = false;  // another process with the writer's id runs now
  };
  enum class Found { kNone, kRecord, kDamaged };

  // Names are made of a-z, 0-9 and '-'. Replaces the record `name` with `value`, this process
  // its writer; false with the reason, the record that was there left as it was.
  bool Write(std::string_view name, uint32_t value, std::string* error) const;
  // kDamaged, with the reason in `error`, for a file that is not a record as Write writes one
  // (or one in a folder that others may write to).
  Found Read(std::string_view name, Record* record, std::string* error) const;
  // True also when there is no such record.
  bool Remove(std::string_view name, std::string* error) const;
  // The names of the records in the folder, damaged ones included.
  std::vector<std::string> Names() const;
  // The file that holds the record `name`.
  std::string PathOf(std::string_view name) const;

 private:
  std::string path_;
  std::string problem_;  // why there is no folder, when path_ is empty
};

}  // namespace kernel
