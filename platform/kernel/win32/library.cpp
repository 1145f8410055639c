// Libraries loaded by absolute path from the folder of the executable, never by search.
#include <windows.h>

#include <string>

#include "platform/kernel/kernel.h"
#include "platform/text/utf.h"

namespace kernel {

namespace {

class LoadedLibrary final : public Library {
 public:
  explicit LoadedLibrary(HMODULE module) : module_(module) {}
  ~LoadedLibrary() override { FreeLibrary(module_); }

  // GetProcAddress looks only at this module's own exports.
  void* Find(std::string_view function) override {
    std::string symbol(function);
    if (symbol.empty() || symbol.find('\0') != std::string::npos) {
      return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(module_, symbol.c_str()));
  }

 private:
  HMODULE module_;
};

bool IsPlainFileName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(std::u16string_view(u"/\\:\0", 4)) == std::u16string_view::npos;
}

// "C:\...", "\\server\share\..." or a path from the current drive's root: a path with a
// separator, which the loader takes as it is and never searches for.
bool IsAbsolute(std::u16string_view path) {
  const bool drive = path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
  const bool rooted = !path.empty() && (path[0] == u'\\' || path[0] == u'/');
  return drive || rooted;
}

}  // namespace

// The folder's access rights are the installation's business here (its ACLs); the loader is
// given a path with a separator, which it never searches for.
std::unique_ptr<Library> Library::Load(const std::string& libraryFolder, std::u16string_view name,
                                       std::string* problem) {
  auto refuse = [problem](std::string reason) -> std::unique_ptr<Library> {
    if (problem != nullptr) {
      *problem = std::move(reason);
    }
    return nullptr;
  };
  std::optional<std::u16string> folder = text::FromUtf8(libraryFolder);
  if (!folder || !IsAbsolute(*folder) || folder->find(u'\0') != std::u16string::npos) {
    return refuse(libraryFolder + " is not an absolute folder");
  }
  if (!IsPlainFileName(name)) {
    return refuse(text::ToUtf8(name) + " is not a plain file name");
  }
  std::u16string path = *folder;
  if (path.back() != u'\\' && path.back() != u'/') {
    path += u'\\';
  }
  path += name;
  // No error box for a missing library: its absence is an answer.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str()));
  SetErrorMode(previous);
  if (module == nullptr) {
    return refuse(text::ToUtf8(path) + " cannot be loaded (error " +
                  std::to_string(GetLastError()) + ")");
  }
  return std::make_unique<LoadedLibrary>(module);
}

// The folder of the executable, where eeprom.dll and skvread.dll lie beside it; resolved on the
// first call, which the process start makes.
std::string PlatformLibraryFolder() {
  static const std::string folder = [] {
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                              static_cast<DWORD>(path.size()));
      if (length == 0) {
        return std::string();
      }
      if (length < path.size()) {
        path.resize(length);
        break;
      }
      path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(u"\\/");
    return text::ToUtf8(
        std::u16string_view(path).substr(0, slash == std::u16string::npos ? 0 : slash));
  }();
  return folder;
}

}  // namespace kernel
