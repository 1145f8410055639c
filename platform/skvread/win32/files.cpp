// The driver's files on Windows: opens that do not follow a reparse point, LockFileEx,
// FlushFileBuffers and MoveFileExW, and the folder's owner and access list.
#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "platform/skvread/files.h"
#include "platform/text/utf.h"

namespace skvread::files {

namespace {

std::wstring Wide(const std::string& utf8) { return text::ToWide(utf8); }

std::string Utf8(const wchar_t* wide) { return text::FromWide(wide); }

// The system's text for an error code, without its full stop and line end.
std::string Reason(DWORD code = GetLastError()) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the fifth
  // argument, hence the cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders such as
  // %1 alone, since no arguments are passed for them. If the call fails, text stays null, which
  // LocalFree accepts.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = n > 0 ? Utf8(text) : "error " + std::to_string(code);
  LocalFree(text);
  // "Access is denied." plus CR LF becomes "Access is denied", so callers can put the reason
  // inside a longer message.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason;
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Sharing for delete is what lets another process rename, replace or delete a file while it is
// open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Empty for the attributes of a regular file.
std::string NotRegular(DWORD attributes) {
  // Tested first because a link to a folder carries the directory attribute too and should be
  // reported as a link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return "it is a reparse point (a link), which the driver does not follow";
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "it is a folder, not a regular file";
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return "it is a device, not a regular file";
  }
  return {};
}

// The token's user, as long as the buffer lives.
struct CurrentUser {
  // sid points into this heap block. Returning or moving the struct leaves the block where it is,
  // so the pointer stays good; it dangles once the struct is destroyed. A null sid means the user
  // could not be determined.
  std::unique_ptr<char[]> buffer;
  PSID sid = nullptr;
};

CurrentUser TheCurrentUser() {
  CurrentUser user;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return user;
  }
  DWORD size = 0;
  // This first call is expected to fail: it only stores the needed size, which the second call
  // then uses.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user.buffer = std::make_unique<char[]>(size);
  if (size > 0 && GetTokenInformation(token, TokenUser, user.buffer.get(), size, &size)) {
    user.sid = reinterpret_cast<TOKEN_USER*>(user.buffer.get())->User.Sid;
  }
  CloseHandle(token);
  return user;
}

std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) {
    return "an unknown account";
  }
  std::string out = Utf8(text);
  LocalFree(text);
  return out;
}

// Accounts that may write anywhere on the machine anyway: the system and the administrators.
bool IsMachineAccount(PSID sid) {
  // The creator owner is a placeholder, not an account: in an inheritable entry, Windows puts the
  // real owner in its place when a child is created.
  return IsWellKnownSid(sid, WinLocalSystemSid) ||
         IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(sid, WinCreatorOwnerSid);
}

// WRITE_DAC and WRITE_OWNER count as writing because their holder can grant itself the other
// rights. FILE_DELETE_CHILD allows removing files in the folder without any right on the files
// themselves.
constexpr DWORD kWriteRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                               FILE_WRITE_DATA | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_WRITE |
                               GENERIC_ALL;

// Empty when nobody but the user (and the machine's own accounts) may write in the folder.
std::string OthersMayWrite(PACL dacl, PSID user) {
  // A missing list grants everyone full access, whereas a list with no entries grants nobody
  // anything: the latter skips the loop and gives the empty answer.
  if (dacl == nullptr) {
    return "everyone (it has no access list)";
  }
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) {
      continue;
    }
    const auto* header = static_cast<ACE_HEADER*>(entry);
    // Deny entries are not weighed against allow entries. An account that is denied writing by one
    // entry and allowed it by another is still reported.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      continue;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // The SID is stored inside the entry, beginning at SidStart, so the address of that field is
    // the SID.
    PSID sid = &allowed->SidStart;
    if ((allowed->Mask & kWriteRights) != 0 && !EqualSid(sid, user) && !IsMachineAccount(sid)) {
      return SidText(sid);
    }
  }
  return {};
}

// A new folder's access list: the user alone, for the folder and all it will hold.
bool CreatePrivateFolder(const std::wstring& path) {
  const CurrentUser user = TheCurrentUser();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (user.sid != nullptr) {
    // P shuts out entries inherited from the parent folder, OICI passes this entry on to files and
    // subfolders, and FA is full access.
    const std::string sddl = "D:P(A;OICI;FA;;;" + SidText(user.sid) + ")";
    ConvertStringSecurityDescriptorToSecurityDescriptorW(Wide(sddl).c_str(), SDDL_REVISION_1,
                                                         &descriptor, nullptr);
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const BOOL made = CreateDirectoryW(path.c_str(), descriptor != nullptr ? &attributes : nullptr);
  // MakeFolders reads the last error after this returns, so the code is saved before LocalFree can
  // change it and is put back afterwards.
  const DWORD code = GetLastError();
  LocalFree(descriptor);
  SetLastError(code);
  return made != 0;
}

// Identifies an open file: its volume and its index there.
bool Identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(handle, info) != 0;
}

}  // namespace

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Separator() { return '\\'; }

// The NUL has a test of its own because the view built from the literal ends before it. Slashes
// are not in the set; IsSeparator knows them.
bool IsReservedInName(char c) {
  return c == '\0' || std::string_view(":*?\"<>|").find(c) != std::string_view::npos;
}

// Two names that Windows takes for the same file should get the same key: trailing dots and spaces
// are dropped and A to Z lowered, so "Log.TXT. " becomes "log.txt". Bytes outside A to Z stay as
// they are. A name of nothing but dots and spaces gives an empty key.
std::string NameKey(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
    name.remove_suffix(1);
  }
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

// Creates missing parents first by calling itself on the path up to the last separator. For C:\a\b
// with neither folder there, it calls itself for C:\a, stops at the drive because a colon precedes
// that separator, creates C:\a, and then C:\a\b. Folders made before a failure are left in place.
bool MakeFolders(const std::string& path, std::string* error) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      *error = path + " is not a folder";
      return false;
    }
    return true;
  }
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':' &&
      !MakeFolders(path.substr(0, slash), error)) {
    return false;
  }
  // Another process may have created the folder since the attributes were read; that counts as
  // success.
  if (!CreatePrivateFolder(wide) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = "cannot create " + path + ": " + Reason();
    return false;
  }
  return true;
}

FolderState CheckFolder(const std::string& path, std::string* error) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // A missing folder is not an error: it is returned without setting the error text, so the
    // caller can decide to create it.
    if (IsMissing(code)) {
      return FolderState::kMissing;
    }
    *error = "cannot examine the state folder " + path + ": " + Reason(code);
    return FolderState::kRefused;
  }
  // The checks run as one chain and the first that fails supplies the message: not a folder,
  // unreadable security data, a foreign owner, then others who may write. Without a known current
  // user the ownership test cannot pass, so the folder is refused.
  std::string unsafe;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const CurrentUser user = TheCurrentUser();
  // The owner may also be the administrators: an elevated administrator's new folders are theirs.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    unsafe = path + " is not a folder";
  } else if (const DWORD code =
                 GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, nullptr, &dacl, nullptr, &descriptor);
             code != ERROR_SUCCESS) {
    *error = "cannot examine the state folder " + path + ": " + Reason(code);
    return FolderState::kRefused;
  } else if (user.sid == nullptr || owner == nullptr ||
             !(EqualSid(owner, user.sid) || IsMachineAccount(owner))) {
    unsafe = path + " belongs to another user";
  } else if (std::string who = OthersMayWrite(dacl, user.sid); !who.empty()) {
    unsafe = path + " can be written by other users (" + who + ")";
  }
  // owner and dacl point into the descriptor, so it is freed only after the last test has used
  // them. It is still null when the path was not a folder, which LocalFree accepts.
  LocalFree(descriptor);
  if (!unsafe.empty()) {
    *error = "refusing the state folder: " + unsafe;
    return FolderState::kRefused;
  }
  return FolderState::kUsable;
}

// A folder is not held open here: it would keep others from renaming or removing it.
FolderState KnownFolder::Check(const std::string& path, std::string* error) {
  return CheckFolder(path, error);
}

void KnownFolder::Forget() {}

// Returns the bytes read, 0 at the end of the file and -1 on failure. One call asks for at most 1
// GiB, because ReadFile takes a 32-bit count: a request of 4 GiB would be cut to 0 and look like
// the end. Callers must therefore accept fewer bytes than they asked for.
int64_t File::Read(char* buffer, size_t size, std::string* error) {
  DWORD n = 0;
  if (!ReadFile(Handle(handle_), buffer, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &n,
                nullptr)) {
    *error = Reason();
    return -1;
  }
  return n;
}

int64_t File::ReadAt(uint64_t offset, char* buffer, size_t size, std::string* error) {
  OVERLAPPED at{};
  // The 64-bit offset is passed in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1. The
  // read also moves the handle's file position, so a following Read goes on from where this one
  // ended.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (!ReadFile(Handle(handle_), buffer, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &n,
                &at)) {
    const DWORD code = GetLastError();
    // When an offset is passed, reading at or past the end fails with this code instead of
    // succeeding with 0 bytes. Turning it into 0 gives ReadAt the same end signal as Read.
    if (code == ERROR_HANDLE_EOF) {
      return 0;
    }
    *error = Reason(code);
    return -1;
  }
  return n;
}

// Loops until all the data is out, in pieces of at most 1 GiB. On failure the pieces already
// written stay in the file. error may be null here.
bool File::Write(std::string_view data, std::string* error) {
  while (!data.empty()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    // A write that succeeds with 0 bytes must end the loop, or it would repeat forever on the same
    // data.
    if (!WriteFile(Handle(handle_), data.data(), chunk, &n, nullptr) || n == 0) {
      if (error != nullptr) {
        *error = Reason();
      }
      return false;
    }
    data.remove_prefix(n);
  }
  return true;
}

// Hands the text over in a single WriteFile call rather than in Write's loop. On a handle opened
// for appending, each call goes to the end of the file as it is then, so a second piece could land
// behind another process's line.
bool File::Append(std::string_view data, std::string* error) {
  DWORD n = 0;
  if (data.size() > (1u << 30)) {
    *error = "the line is too long";
    return false;
  }
  if (!WriteFile(Handle(handle_), data.data(), static_cast<DWORD>(data.size()), &n, nullptr)) {
    *error = Reason();
    return false;
  }
  // The part that did get written is not taken back.
  if (n != data.size()) {
    *error = "only " + std::to_string(n) + " of " + std::to_string(data.size()) +
             " bytes could be written (the disk is full)";
    return false;
  }
  return true;
}

int64_t File::Size() const {
  LARGE_INTEGER size;
  return GetFileSizeEx(Handle(handle_), &size) ? size.QuadPart : -1;
}

bool File::Flush(std::string* error) {
  if (!FlushFileBuffers(Handle(handle_))) {
    *error = Reason();
    return false;
  }
  return true;
}

bool File::Lock(std::string* error) {
  // One byte far past any end: a lock on the data itself would keep other processes from
  // reading the file, which is not what it is for.
  OVERLAPPED at{};
  // The high half alone puts the byte at offset 2^62. Lock and Unlock must name the same offset
  // and length, or the unlock does not match the lock.
  at.OffsetHigh = 0x40000000;
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the present holder lets go, so this can
  // block for as long as another process keeps the lock.
  if (!LockFileEx(Handle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    *error = Reason();
    return false;
  }
  return true;
}

void File::Unlock() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  UnlockFileEx(Handle(handle_), 0, 1, 0, &at);
}

bool File::IsAt(const std::string& path, const KnownFolder*) const {
  const HANDLE there =
      CreateFileW(Wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (there == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION mine;
  BY_HANDLE_FILE_INFORMATION theirs;
  const bool same = Identity(Handle(handle_), &mine) && Identity(there, &theirs) &&
                    mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
                    mine.nFileIndexHigh == theirs.nFileIndexHigh &&
                    mine.nFileIndexLow == theirs.nFileIndexLow;
  CloseHandle(there);
  return same;
}

bool File::Close(std::string* error) {
  if (handle_ == kNone) {
    return true;
  }
  const bool ok = CloseHandle(Handle(handle_)) != 0;
  if (!ok && error != nullptr) {
    *error = Reason();
  }
  // Forgotten even when CloseHandle failed, so a second Close does nothing and returns true
  // instead of closing a handle value that may since belong to something else.
  handle_ = kNone;
  return ok;
}

Opened OpenStateFile(const std::string& path, Access access, File* file, std::string* error) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (!IsMissing(code)) {
      *error = "cannot examine the file: " + Reason(code);
      return Opened::kError;
    }
    // Only reading needs an existing file; the other kinds of access go on to OPEN_ALWAYS, which
    // creates it.
    if (access == Access::kRead) {
      return Opened::kMissing;
    }
  } else if (std::string why = NotRegular(attributes); !why.empty()) {
    *error = why;
    return Opened::kError;
  }
  // Examined above, but it may have been swapped since: the open itself follows no reparse
  // point, and what it opened is examined again. Others may read, write, rename and replace it
  // meanwhile, as on POSIX.
  const DWORD rights = access == Access::kRead     ? GENERIC_READ
                       : access == Access::kAppend ? GENERIC_READ | FILE_APPEND_DATA
                                                   : GENERIC_READ | GENERIC_WRITE;
  // OPEN_ALWAYS does not shorten an existing file: its old contents remain after an open for
  // writing.
  const HANDLE handle = CreateFileW(wide.c_str(), rights, kShareAll, nullptr,
                                    access == Access::kRead ? OPEN_EXISTING : OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // Still possible after the check above: the file may have gone since, or the folder that
    // should hold a new file does not exist.
    if (IsMissing(code)) {
      return Opened::kMissing;
    }
    *error = "cannot open the file: " + Reason(code);
    return Opened::kError;
  }
  BY_HANDLE_FILE_INFORMATION info;
  std::string why;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    why = "it is a device or a pipe, not a regular file";
  } else if (!Identity(handle, &info)) {
    why = "cannot examine the file: " + Reason();
  } else {
    why = NotRegular(info.dwFileAttributes);
  }
  if (!why.empty()) {
    *error = why;
    CloseHandle(handle);
    return Opened::kError;
  }
  // From here the File owns the handle; the failure paths above close it themselves.
  file->Take(reinterpret_cast<intptr_t>(handle));
  return Opened::kOk;
}

// Unlike OpenStateFile, this follows links and does not ask for a regular file. A folder still
// fails, since opening one needs FILE_FLAG_BACKUP_SEMANTICS.
Opened OpenUserFile(const std::string& path, File* file, std::string* error) {
  const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    *error = Reason(code);
    return IsMissing(code) ? Opened::kMissing : Opened::kError;
  }
  file->Take(reinterpret_cast<intptr_t>(handle));
  return Opened::kOk;
}

std::optional<Stamp> StampOf(const std::string& path, bool* missing, const KnownFolder*) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  const bool found = GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data);
  if (missing != nullptr) {
    *missing = !found && IsMissing(GetLastError());
  }
  if (!found) {
    return std::nullopt;
  }
  const auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  return Stamp{0,
               0,
               join(data.nFileSizeHigh, data.nFileSizeLow),
               static_cast<int64_t>(
                   join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)),
               0,  // the attributes give no change time; only an open handle would
               data.dwFileAttributes};
}

std::string Unreplaceable(const Stamp& stamp) {
  const DWORD attributes = stamp.kind;
  // Comes before NotRegular, which would object to a link: moving a file over a link replaces the
  // link and leaves its target alone.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return {};
  }
  if (std::string why = NotRegular(attributes); !why.empty()) {
    return why;
  }
  // MoveFileExW refuses to replace a read-only file, so this is told beforehand with a clearer
  // reason.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return "it is write-protected (read-only attribute)";
  }
  return {};
}

// path goes in as the beginning of the name and comes out as the full name with six characters
// added; on failure it is unchanged. The file is opened without sharing, so it must be closed
// before Replace can move it.
bool CreateTemporary(std::string* path, File* file, std::string* error) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t seed = GetTickCount64() ^ (static_cast<uint64_t>(GetCurrentThreadId()) << 32) ^
                  reinterpret_cast<uintptr_t>(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = *path;
    for (int i = 0; i < 6; ++i) {
      // A linear congruential step modulo 2^64. The letter is taken from bit 33 upwards because
      // the low bits of such a generator repeat after short cycles; subtracting 1 from sizeof
      // leaves the NUL out of the 62 choices.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      name += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    // CREATE_NEW makes the existence test and the creation one step: a name already taken fails
    // and the loop tries another. Other errors end the loop, since a new name would not help.
    const HANDLE handle = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *path = name;
      file->Take(reinterpret_cast<intptr_t>(handle));
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  *error = Reason();
  return false;
}

bool Replace(const std::string& from, const std::string& to, std::string* error,
             const KnownFolder*) {
  if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *error = Reason();
    return false;
  }
  return true;
}

// Like Replace, it overwrites an existing target, but it does not wait for the disk and gives no
// reason on failure.
bool Rename(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

Removed Remove(const std::string& path, std::string* error) {
  const std::wstring wide = Wide(path);
  if (DeleteFileW(wide.c_str())) {
    return Removed::kYes;
  }
  // Saved before the attribute query below, which can overwrite the last error.
  DWORD code = GetLastError();
  // The read-only attribute keeps a file from being deleted, which the owner's missing write bit
  // does not on POSIX: it goes first.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    if (DeleteFileW(wide.c_str())) {
      return Removed::kYes;
    }
    code = GetLastError();
    // The file could not be deleted after all, so it gets its read-only attribute back; code now
    // holds the second attempt's error.
    SetFileAttributesW(wide.c_str(), attributes);
  }
  if (IsMissing(code)) {
    return Removed::kMissing;
  }
  *error = Reason(code);
  return Removed::kError;
}

// Returns bare names in the order the file system gives them, folders and the entries "." and ".."
// included. A folder that cannot be searched gives an empty list, the same as no entries.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(dir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    names.push_back(Utf8(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool MayHoldFilesOpen() { return false; }

int64_t ProcessId() { return GetCurrentProcessId(); }

bool ProcessRuns(int64_t pid) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) {
    // No such process; one we may not look at runs.
    return GetLastError() != ERROR_INVALID_PARAMETER;
  }
  // A process object can outlive its process while someone holds a handle to it, so a successful
  // open proves nothing. The object is signalled when the process ends; a wait of 0 ms that times
  // out therefore means it still runs.
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

}  // namespace skvread::files
