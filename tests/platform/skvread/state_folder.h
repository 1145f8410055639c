#pragma once
// A private state folder for one test: SKVREAD_HOME points at it while the test runs. With the
// records the driver's C interface takes, as plain bytes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/skvread/skvread.h"
#include "tests/support/files.h"

namespace skvread_test {

using test_support::Lines;
using test_support::ReadFile;

using Record = std::array<uint8_t, SKV_ALL_OPTIONS_SIZE>;
using Lists = std::array<uint8_t, SKV_AVAILABLE_VALUE_LISTS_SIZE>;

// Arbitrary bytes, the same for the same seed.
inline Record RandomRecord(uint32_t seed) {
  std::mt19937 rng(seed);
  Record r;
  for (uint8_t& b : r) {
    b = static_cast<uint8_t>(rng());
  }
  return r;
}

inline int32_t Load(Record& r, const char16_t* name = nullptr) {
  return SKVLoadConfigFileEx(reinterpret_cast<SKVAllOptions*>(r.data()), name);
}
inline int32_t Save(const Record& r, const char16_t* name = nullptr) {
  return SKVSaveConfigFileEx(reinterpret_cast<const SKVAllOptions*>(r.data()), name);
}
inline int32_t Apply(const Record& r) {
  return SKVSetAllOptions(reinterpret_cast<const SKVAllOptions*>(r.data()));
}

// The names of the temporary files an atomic write leaves in `dir` while it runs.
inline std::vector<std::string> TemporaryFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) {
      names.push_back(name);
    }
  }
  return names;
}

// What the terminal offers.
struct Answer {
  Record available;
  Lists lists;
};
inline int32_t Ask(Answer& a) {
  return SKVGetAvailableOptions(reinterpret_cast<SKVAllOptions*>(a.available.data()),
                                reinterpret_cast<SKVAvailableValueLists*>(a.lists.data()), 0);
}

class StateFolder : public ::testing::Test {
 protected:
  std::string Home(const std::string& name) const { return home_ + "/" + name; }

  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(home_);
    test_support::WriteFile(Home(name), text);
  }

  std::string Read(const std::string& name) const { return ReadFile(Home(name)); }

  std::string LastJournalLine() const {
    const std::vector<std::string> lines = Lines(Read("journal.log"));
    return lines.empty() ? "" : lines.back();
  }

  test_support::TempFolder folder_{"skvread-test"};
  const std::string root_ = folder_.path();
  const std::string home_ = root_ + "/home";
  test_support::ScopedEnv homeEnv_{"SKVREAD_HOME", home_};
};

}  // namespace skvread_test
