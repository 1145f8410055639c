#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kernel/kernel.h"
#include "platform/kernel/posix/object_file.h"
#include "platform/text/utf.h"

#ifndef SKV_BIN_TO_PLATFORM_LIBDIR
#error "SKV_BIN_TO_PLATFORM_LIBDIR must lead from bin/ to the platform's library folder"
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
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Empty when `path` is a folder (or a regular file) that only root or this user can change.
std::string UntrustedBecause(const std::string& path, bool folder) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    return path + ": " + std::strerror(errno);
  }
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
    return path + (folder ? " is not a folder" : " is not a regular file");
  }
  if (st.st_uid != 0 && st.st_uid != geteuid()) {
    return path + " belongs to another user";
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    return path + " is writable by others (mode " + mode + ")";
  }
  return {};
}

std::unique_ptr<Library> Refuse(std::string* problem, std::string why) {
  if (problem != nullptr) {
    *problem = std::move(why);
  }
  return nullptr;
}

// `relative`, of ".." and names, followed from `folder` as a lexical normalisation would.
std::string Follow(std::string folder, std::string_view relative) {
  while (!relative.empty()) {
    const size_t slash = relative.find('/');
    const std::string_view name = relative.substr(0, slash);
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    if (name == "..") {
      const size_t up = folder.rfind('/');
      folder.resize(up == std::string::npos ? 0 : up);
    } else if (!name.empty() && name != ".") {
      folder.append("/").append(name);
    }
  }
  return folder.empty() ? "/" : folder;
}

}  // namespace

std::unique_ptr<Library> Library::Load(const std::string& libraryFolder, std::u16string_view name,
                                       std::string* problem) {
  std::string file = text::ToUtf8(name);
  // A path with a slash is never searched for, so only the folder given is looked in.
  if (libraryFolder.empty() || libraryFolder.front() != '/' ||
      libraryFolder.find('\0') != std::string::npos) {
    return Refuse(problem, "no absolute library folder");
  }
  if (!IsPlainFileName(file)) {
    return Refuse(problem, "not a plain file name: " + file);
  }
  std::string path = libraryFolder;
  if (path.back() != '/') {
    path += '/';
  }
  path += file;
  // What someone else could have put there is never loaded.
  std::string untrusted = UntrustedBecause(libraryFolder, true);
  if (untrusted.empty()) {
    untrusted = UntrustedBecause(path, false);
  }
  if (!untrusted.empty()) {
    return Refuse(problem, untrusted);
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return Refuse(problem, why != nullptr ? why : path + ": cannot be loaded");
  }
  return std::make_unique<LoadedLibrary>(handle);
}

std::string PlatformLibraryFolder() {
  // Resolved once, from the program's own file: a symbolic link to it, the current folder and
  // the environment play no part, and a whole installation can be moved.
  static const std::string folder = [] {
    // The kernel's link already names the real file, so one readlink does what canonical()
    // does with one per path component.
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof program || program[0] != '/') {
      return std::string();
    }
    std::string folder(program, static_cast<size_t>(length));
    folder.resize(folder.rfind('/'));
    return Follow(std::move(folder), SKV_BIN_TO_PLATFORM_LIBDIR);
  }();
  return folder;
}

}  // namespace kernel
