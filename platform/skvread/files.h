#pragma once
// What the driver's files need of the platform: its state folder, opening a file without
// following a link, appending, locking, flushing and replacing, the folder's entries and the
// processes that made them. One implementation per platform (posix/, win32/); the driver's logic
// lies above it, in store.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skvread::files {

bool IsSeparator(char c);
// The one that joins a folder and a name.
char Separator();
// A character the platform's file names may not hold beyond the separators (on Windows the
// colon, which names a drive or a file's stream, and the wildcards).
bool IsReservedInName(char c);
// The name as the platform's files compare it: itself on POSIX; on Windows without case and
// without trailing dots and blanks, which the file system drops.
std::string NameKey(std::string_view name);

// Makes the folder and its parents; the ones it makes are the user's alone.
bool MakeFolders(const std::string& path, std::string* error);

// Whether the folder may serve; kRefused with the reason for one that is not a folder, not the
// user's own, not usable by its owner or open to others' writes.
enum class FolderState { kUsable, kMissing, kRefused };
FolderState CheckFolder(const std::string& path, std::string* error);

// The state folder a process last found usable, held open (where the platform lets a folder be
// held, see MayHoldFilesOpen) so that no other folder can come to bear its identity meanwhile.
class KnownFolder {
 public:
  KnownFolder() = default;
  KnownFolder(const KnownFolder&) = delete;
  KnownFolder& operator=(const KnownFolder&) = delete;
  ~KnownFolder() { Forget(); }

  // As CheckFolder, but only a look at `path` while it still names the folder judged last, with
  // the owner and mode it had then; another folder there, or that one changed, is judged anew.
  FolderState Check(const std::string& path, std::string* error);

 private:
  friend struct InFolder;
  void Forget();
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;
  std::string path_;
  // What was judged: the folder's device and number, its owner, its type and permission bits.
  uint64_t device_ = 0;
  uint64_t file_ = 0;
  uint64_t owner_ = 0;
  uint32_t kind_ = 0;
};

enum class Opened { kOk, kMissing, kError };
// kAppend writes at the end and reads; the last two create a missing file (on POSIX 0600,
// whatever the umask).
enum class Access { kRead, kAppend, kReadWrite };

// An open file; closed when it goes.
class File {
 public:
  File() = default;
  File(File&& other) noexcept : handle_(other.handle_), id_(other.id_) { other.handle_ = kNone; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Take(other.handle_, other.id_);
      other.handle_ = kNone;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool IsOpen() const { return handle_ != kNone; }
  // Bytes read, 0 at the end, -1 on failure (the reason in `error`).
  int64_t Read(char* buffer, size_t size, std::string* error);
  int64_t ReadAt(uint64_t offset, char* buffer, size_t size, std::string* error);
  // Writes all of `data` (at the end for kAppend, with one call so that processes do not mix).
  bool Write(std::string_view data, std::string* error = nullptr);
  // For kAppend: all of `data` with one call, or none of it. What a full disk cut short is taken
  // back where no other process has written after it (on POSIX; Windows leaves it).
  bool Append(std::string_view data, std::string* error);
  // The size, -1 when it cannot be had.
  int64_t Size() const;
  // To the disk.
  bool Flush(std::string* error);
  // Waits for the exclusive lock that every process takes on this file; closing lets go.
  bool Lock(std::string* error);
  void Unlock();
  // Whether `path` still names this very file (one that OpenStateFile opened). `in`, when it
  // holds the folder `path` lies in, as judged at the call's start, is where the name is looked up.
  bool IsAt(const std::string& path, const KnownFolder* in = nullptr) const;
  bool Close(std::string* error = nullptr);

 private:
  friend Opened OpenStateFile(const std::string&, Access, File*, std::string*);
  friend Opened OpenUserFile(const std::string&, File*, std::string*);
  friend bool CreateTemporary(std::string*, File*, std::string*);
  static constexpr intptr_t kNone = -1;
  // The device and number the open found the file under, where the platform names files by
  // number; IsAt then examines only the path.
  struct Id {
    uint64_t device = 0;
    uint64_t file = 0;
  };
  // Closes what it held and holds `handle` instead.
  void Take(intptr_t handle, Id id) {
    Close();
    handle_ = handle;
    id_ = id;
  }
  void Take(intptr_t handle) { Take(handle, Id{0, 0}); }
  intptr_t handle_ = kNone;
  Id id_;
};

// A file of the state folder, opened without following a link and without waiting for a
// writer; anything but a regular file is refused with the reason.
Opened OpenStateFile(const std::string& path, Access access, File* file, std::string* error);
// Any file the user names, links followed.
Opened OpenUserFile(const std::string& path, File* file, std::string* error);

// What tells the versions of a file apart: one written anew has another stamp.
struct Stamp {
  uint64_t device = 0;
  uint64_t file = 0;  // where the platform names files by number
  uint64_t size = 0;
  int64_t modified = 0;  // in the platform's finest unit
  // When its contents or status last changed, where the platform tells: unlike `modified`, no
  // one can set it back, so an edit in place that keeps the size and restores the write time
  // still moves it.
  int64_t changed = 0;
  uint32_t kind = 0;  // the platform's type and permission bits: a file made read-only differs
  bool operator==(const Stamp&) const = default;
};
// None when nothing is at `path` (`missing` set, when given), or it cannot be examined; a link is
// not followed. `in` as for File::IsAt.
std::optional<Stamp> StampOf(const std::string& path, bool* missing = nullptr,
                             const KnownFolder* in = nullptr);

// Empty when the file stamped so may be replaced (a link may), else why not.
std::string Unreplaceable(const Stamp& stamp);

// Creates a new file for writing, `path` being its name up to a unique ending that is added.
bool CreateTemporary(std::string* path, File* file, std::string* error);

// Puts the flushed file `from` in the place of `to` at once, and makes that last. `folder`, when
// it holds the folder of `to` as judged at the call's start, is the one flushed: it is not opened
// again for that.
bool Replace(const std::string& from, const std::string& to, std::string* error,
             const KnownFolder* folder = nullptr);

// Renames without a promise beyond the platform's rename.
bool Rename(const std::string& from, const std::string& to);

enum class Removed { kYes, kMissing, kError };
Removed Remove(const std::string& path, std::string* error);

// The names in a folder, none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& dir);

// True where a file held open does not keep other processes from removing or renaming it
// (POSIX); on Windows it does, so the driver holds none open between its calls.
bool MayHoldFilesOpen();

int64_t ProcessId();
// False only when no process has that id.
bool ProcessRuns(int64_t pid);

}  // namespace skvread::files
