#include <cstdlib>
#include <string>

#include "platform/kernel/kernel.h"

namespace kernel {

namespace {

const char* Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::optional<std::string> UserStateFolder(std::string* error) {
  std::string folder;
  // A relative XDG_STATE_HOME is ignored, as the base-directory rules say.
  if (const char* own = Set("SKVREAD_HOME")) {
    folder = own;
  } else if (const char* state = Set("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    folder = std::string(state) + "/skvread";
  } else if (const char* home = Set("HOME")) {
    folder = std::string(home) + "/.local/state/skvread";
  } else {
    *error = "no state folder: neither SKVREAD_HOME, an absolute XDG_STATE_HOME nor HOME is set";
    return std::nullopt;
  }
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  return folder;
}

}  // namespace kernel
