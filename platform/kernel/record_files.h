#pragma once
// What the durable records need of the platform's files and processes: one implementation per
// platform (posix/, win32/); the records themselves are written once, in record_folder.cpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::detail {

// The one that joins a folder and a name.
char PathSeparator();

enum class FolderState { kUsable, kMissing, kRefused };
// kRefused, with the reason, for anything but a folder of this user that others may not write.
FolderState CheckOwnFolder(const std::string& path, std::string* error);

// Writes `data` to a new file in `folder`, flushes it and puts it in place of `name` at once:
// afterwards the folder holds the old file or the new one, never a torn one. The file is the
// user's alone (on POSIX mode 0600, whatever the umask).
bool WriteWholeFile(const std::string& folder, std::string_view name, std::string_view data,
                    std::string* error);

enum class FileRead { kOk, kMissing, kError };
// A regular file of this user, opened without following a link, of at most `limit` bytes.
FileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string* data,
                       std::string* error);

// True also when there is no such file.
bool RemoveFile(const std::string& path, std::string* error);

// The names in a folder, none when it cannot be read.
std::vector<std::string> FileNames(const std::string& folder);

int64_t ThisProcess();
// False only when no process has that id.
bool ProcessRuns(int64_t pid);

}  // namespace kernel::detail
