#pragma once
// The helper's commands that one kernel backend alone has (posix/helper_commands.cpp,
// win32/helper_commands.cpp); the shared ones are kernel_test_helper.cpp's.

#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "platform/kernel/kernel.h"

namespace kernel_test {

// The helper's names are ASCII.
inline std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

class BackendCommands {
 public:
  explicit BackendCommands(const kernel::ObjectFolder& folder);
  ~BackendCommands();
  BackendCommands(const BackendCommands&) = delete;
  BackendCommands& operator=(const BackendCommands&) = delete;
  // The answer to `command`, its arguments read from `in`; nullopt for a command the backend
  // does not have.
  std::optional<std::string> Run(const std::string& command, std::istream& in);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kernel_test
