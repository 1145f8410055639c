// The records' files on Windows: a new file, FlushFileBuffers and a move that writes through.
// Who may write the state folder is its access list's matter, which the driver checks.
#include "platform/kernel/record_files.h"

#include <windows.h>

#include <string>

#include "platform/text/utf.h"

namespace kernel::detail {

namespace {

std::string Reason(DWORD code = GetLastError()) { return "error " + std::to_string(code); }

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool ok = !valid() || CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    data.remove_prefix(written);
  }
  return true;
}

}  // namespace

char PathSeparator() { return '\\'; }

FolderState CheckOwnFolder(const std::string& path, std::string* error) {
  const DWORD attributes = GetFileAttributesW(text::ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (IsMissing(code)) {
      return FolderState::kMissing;
    }
    *error = "cannot examine " + path + ": " + Reason(code);
    return FolderState::kRefused;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *error = path + " is not a folder";
    return FolderState::kRefused;
  }
  return FolderState::kUsable;
}

bool WriteWholeFile(const std::string& folder, std::string_view name, std::string_view data,
                    std::string* error) {
  const std::string path = folder + "\\" + std::string(name);
  // Named as the driver names its temporary files, so that a write killed half-way is cleared
  // with theirs once its process is gone.
  const std::string base =
      folder + "\\." + std::string(name) + ".tmp-" + std::to_string(ThisProcess()) + "-";
  std::string temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (DWORD attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp = base + std::to_string(GetTickCount() + attempt);
    created = CreateFileW(text::ToWide(temp).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
  Handle file(created);
  if (!file.valid()) {
    *error = "cannot create a file in " + folder + ": " + Reason();
    return false;
  }
  std::string failed;
  if (!WriteAll(file.get(), data)) {
    failed = "cannot write ";
  } else if (!FlushFileBuffers(file.get())) {
    failed = "cannot flush ";
  } else if (!file.Close()) {
    failed = "cannot close ";
  } else if (!MoveFileExW(text::ToWide(temp).c_str(), text::ToWide(path).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failed = "cannot move to " + path + " ";
  }
  if (!failed.empty()) {
    *error = failed + temp + ": " + Reason();
    file.Close();
    DeleteFileW(text::ToWide(temp).c_str());
    return false;
  }
  return true;
}

FileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string* data,
                       std::string* error) {
  Handle file(CreateFileW(text::ToWide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD code = GetLastError();
    if (IsMissing(code)) {
      return FileRead::kMissing;
    }
    *error = Reason(code);
    return FileRead::kError;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    *error = "it is not a regular file";
    return FileRead::kError;
  }
  std::string text(limit + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), text.data() + size, static_cast<DWORD>(text.size() - size), &n,
                    nullptr)) {
      *error = "cannot read it: " + Reason();
      return FileRead::kError;
    }
    if (n == 0) {
      break;
    }
    size += n;
  }
  if (size > limit) {
    *error = "it is larger than " + std::to_string(limit) + " bytes";
    return FileRead::kError;
  }
  text.resize(size);
  *data = std::move(text);
  return FileRead::kOk;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (DeleteFileW(text::ToWide(path).c_str()) || IsMissing(GetLastError())) {
    return true;
  }
  *error = "cannot remove " + path + ": " + Reason();
  return false;
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(text::ToWide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    names.push_back(text::FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

int64_t ThisProcess() { return GetCurrentProcessId(); }

// A process that may not be opened counts as running.
bool ProcessRuns(int64_t pid) {
  if (pid <= 0 || pid > MAXDWORD) {
    return false;
  }
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) {
    return GetLastError() != ERROR_INVALID_PARAMETER;
  }
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

}  // namespace kernel::detail
