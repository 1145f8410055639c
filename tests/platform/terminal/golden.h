#pragma once
// Screens compared with the text files in golden/: the characters, then the attributes of every
// row that has any, then where the cursor stands. SKV_UPDATE_GOLDEN=1 writes the files instead of
// comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/terminal/grid.h"
#include "tests/support/files.h"

namespace terminal_test {

inline std::string ScreenText(const terminal::Grid& grid) {
  return grid.Text() + "--- attributes\n" + grid.AttrText() + "--- cursor " +
         std::to_string(grid.cursorX()) + "," + std::to_string(grid.cursorY()) +
         (grid.cursorVisible() ? " shown" : " hidden") + "\n";
}

// A diff of the lines that differ, numbered from 1.
inline std::string LineDiff(const std::string& expected, const std::string& actual) {
  std::vector<std::string> a = test_support::Lines(expected);
  std::vector<std::string> b = test_support::Lines(actual);
  std::ostringstream out;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::string left = i < a.size() ? a[i] : "<none>";
    std::string right = i < b.size() ? b[i] : "<none>";
    if (left != right) {
      out << "line " << i + 1 << ":\n  - " << left << "\n  + " << right << "\n";
    }
  }
  return out.str();
}

inline ::testing::AssertionResult MatchesGolden(const std::string& name,
                                                const terminal::Grid& grid) {
  const std::string path = std::string(SKV_TERMINAL_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = ScreenText(grid);
  const char* update = std::getenv("SKV_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    test_support::WriteFile(path, actual);
    return ::testing::AssertionSuccess();
  }
  // ReadFile gives "" for a missing file as for an empty one; only the first is "no golden".
  if (!std::ifstream(path, std::ios::binary)) {
    return ::testing::AssertionFailure() << "no golden screen " << path << "; this one:\n"
                                         << actual;
  }
  const std::string expected = test_support::ReadFile(path);
  if (expected == actual) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "screen differs from " << path << " (- golden, + now)\n"
                                       << LineDiff(expected, actual) << "whole screen:\n"
                                       << actual;
}

}  // namespace terminal_test
