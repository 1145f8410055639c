#pragma once
// Private folders, environment variables and whole files for tests that touch the file system.

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

#if defined(_WIN32)
// The Windows build's stand-ins for the two POSIX calls below: a folder made under a random name
// (creating fails when it exists) and the C runtime's environment.
inline char* mkdtemp(char* pattern) {
  std::string base(pattern);
  base.resize(base.size() - 6);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Six characters in place of the six X, as mkdtemp: the caller's text keeps its length.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(random() % 1000000));
    const std::string path = base + digits;
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) {
      std::memcpy(pattern, path.c_str(), path.size() + 1);
      return pattern;
    }
  }
  errno = EEXIST;
  return nullptr;
}
inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

// A fresh 0700 folder, removed with everything in it. `prefix` names it in the temp folder.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "skv-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    path_ = pattern;
  }
  ~TempFolder() { RemoveTree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  // One pass over the tree. On Windows a file that a handle still holds (the driver keeps its
  // journal open for the process's life) stays listed after its removal until the handle
  // closes, and std::filesystem::remove_all goes round it for ever; the folder is left then.
  static void RemoveTree(const std::filesystem::path& path) {
    std::error_code ignored;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(path, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
      entries.push_back(it->path());
    }
    for (const std::filesystem::path& entry : entries) {
      if (std::filesystem::is_directory(std::filesystem::symlink_status(entry, ignored))) {
        RemoveTree(entry);
      } else {
        std::filesystem::remove(entry, ignored);
      }
    }
    std::filesystem::remove(path, ignored);
  }

  std::string path_;
};

// An environment variable's value (or its absence) as it was before, back at the end of the
// scope, whatever the test set in between.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* old = getenv(name)) {
      previous_ = old;
    }
  }
  // Sets it to `value` for the scope.
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (previous_) {
      setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// The number environment variable `name` holds (as strtoul reads it with base 0), or `fallback`
// when it is unset or empty: the knobs of the long runs.
inline uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0))
                                          : fallback;
}

// The whole file; "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The lines of `text` without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Whether one of `lines` begins with `prefix`.
inline bool AnyLineStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

}  // namespace test_support
