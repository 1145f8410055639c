#include <windows.h>

#include <string>

#include "platform/kernel/kernel.h"
#include "platform/text/utf.h"

namespace kernel {

namespace {

// An environment variable as UTF-8; none when unset or empty.
std::optional<std::string> Set(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size <= 1) {
    return std::nullopt;
  }
  std::wstring value(size, L'\0');
  const DWORD n = GetEnvironmentVariableW(name, value.data(), size);
  if (n == 0 || n >= size) {
    return std::nullopt;
  }
  value.resize(n);
  return text::FromWide(value);
}

}  // namespace

std::optional<std::string> UserStateFolder(std::string* error) {
  std::optional<std::string> folder = Set(L"SKVREAD_HOME");
  if (!folder) {
    folder = Set(L"LOCALAPPDATA");
    if (!folder) {
      *error = "no state folder: neither SKVREAD_HOME nor LOCALAPPDATA is set";
      return std::nullopt;
    }
    *folder += "\\skvread";
  }
  while (folder->size() > 1 && (folder->back() == '\\' || folder->back() == '/')) {
    folder->pop_back();
  }
  return folder;
}

}  // namespace kernel
