/*
 * Opens a test's object folder, lists a folder's names and cuts the helpers' byte stream into
 * lines; Next keeps what follows a line end in buffered_, so one read can serve several calls.
 */
#include "tests/platform/kernel/helper_process.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace kernel_test {

namespace {

constexpr int answerGuardMs = 30000;

}  // namespace

kernel::ObjectFolder OpenFolder(const TempFolder& temp) {
  std::string error;
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(temp.path(), &error);
  if (!folder.has_value()) {
    throw std::runtime_error("cannot open the object folder: " + error);
  }
  return *folder;
}

std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened gives an empty list, since this overload reports through
  // `error` instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// A helper's line end may be the C runtime's CR LF.
std::string Answers::Next() {
  for (;;) {
    if (auto newline = buffered_.find('\n'); newline != std::string::npos) {
      std::string line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      return line;
    }
    // The guard applies to each read, not to the whole line.
    if (!ReadSome(answerGuardMs)) {
      return "<no answer>";
    }
  }
}

}  // namespace kernel_test
