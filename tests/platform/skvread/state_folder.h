#pragma once
// A private state folder for one test: SKVREAD_HOME points at it while the test runs.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace skvread_test {

class StateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "skvread-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    home_ = root_ + "/home";
    setenv("SKVREAD_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SKVREAD_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Home(const std::string& name) const { return home_ + "/" + name; }

  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(home_);
    std::ofstream(Home(name), std::ios::binary) << text;
  }

  static std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Read(const std::string& name) const { return ReadPath(Home(name)); }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  std::string LastJournalLine() const {
    const std::vector<std::string> lines = Lines(Read("journal.log"));
    return lines.empty() ? "" : lines.back();
  }

  std::string root_;
  std::string home_;
};

}  // namespace skvread_test
