/*
 * Loads a shared library by absolute path and looks up functions in it. Load checks the folder and
 * file name, joins them and passes the dlopen handle to a LoadedLibrary, which closes it on
 * destruction, so addresses from Find must not outlive that object.
 */
#include <dlfcn.h>
#include <link.h>

#include <string>

#include "platform/kernel/kernel.h"
#include "platform/kernel/object_file.h"
#include "platform/text/utf.h"

#ifndef SKV_PLATFORM_LIBDIR
#error "SKV_PLATFORM_LIBDIR must name the platform's library folder"
#endif

namespace kernel {

namespace {

class LoadedLibrary final : public Library {
 public:
  explicit LoadedLibrary(void* handle) : handle_(handle) {}
  ~LoadedLibrary() override { dlclose(handle_); }

  // Only the library's own functions count, not those of the libraries it depends on.
  void* Find(std::string_view function) override {
    std::string symbol(function);
    if (symbol.empty() || symbol.find('\0') != std::string::npos) {
      return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, symbol.c_str());
    if (address == nullptr) {
      return nullptr;
    }
    // dlsym on a handle also searches the library's dependencies, so the link map containing the
    // address must be the handle's own.
    link_map* own = nullptr;
    link_map* found = nullptr;
    Dl_info info{};
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(address, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0 ||
        found != own) {
      return nullptr;
    }
    return address;
  }

 private:
  void* handle_;
};

bool IsPlainFileName(const std::string& name) {
  // The explicit length 3 keeps the NUL in the set; without it the string would end after the
  // backslash.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

std::unique_ptr<Library> Library::Load(const std::string& libraryFolder, std::u16string_view name) {
  std::string file = text::ToUtf8(name);
  // A path with a slash is never searched for, so only the folder given is looked in.
  if (libraryFolder.empty() || libraryFolder.front() != '/' ||
      libraryFolder.find('\0') != std::string::npos || !IsPlainFileName(file)) {
    return nullptr;
  }
  std::string path = libraryFolder;
  if (path.back() != '/') {
    path += '/';
  }
  path += file;
  // RTLD_NOW makes unresolved functions fail here rather than at their first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return nullptr;
  }
  return std::make_unique<LoadedLibrary>(handle);
}

std::string PlatformLibraryFolder() { return SKV_PLATFORM_LIBDIR; }

}  // namespace kernel
