// What the settings code relies on from a driver, checked against both the recording fake and the
// binding to the simulated driver library, so the fake cannot drift from the real thing.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <memory>
#include <random>
#include <string>

#include "settings/binding/driver_library.h"
#include "settings/driver.h"
#include "settings/records.h"
#include "settings/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/files.h"

namespace settings {
namespace {

using Bytes = std::array<uint8_t, sizeof(AllOptions)>;

Bytes BytesOf(const AllOptions& options) { return std::bit_cast<Bytes>(options); }

AllOptions RandomRecord(uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes bytes;
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(rng());
  }
  return std::bit_cast<AllOptions>(bytes);
}

class FakeBackend {
 public:
  Driver& driver() { return fake_; }

 private:
  test_support::FakeDriver fake_;
};

// The library in a state directory of its own, fresh for every test.
class LibraryBackend {
 public:
  LibraryBackend() : driver_(MakeLibraryDriver()) {}
  LibraryBackend(const LibraryBackend&) = delete;
  LibraryBackend& operator=(const LibraryBackend&) = delete;

  Driver& driver() { return *driver_; }

 private:
  test_support::TempFolder home_{"skv-contract"};
  test_support::ScopedEnv homeEnv_{"SKVREAD_HOME", home_.path()};
  std::unique_ptr<Driver> driver_;  // last, so that it goes before its folder
};

template <typename Backend>
class DriverContract : public ::testing::Test {
 protected:
  Driver& driver() { return backend_.driver(); }

 private:
  Backend backend_;
};

class BackendNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, FakeBackend> ? "Fake" : "Library";
  }
};

using Backends = ::testing::Types<FakeBackend, LibraryBackend>;
TYPED_TEST_SUITE(DriverContract, Backends, BackendNames);

TYPED_TEST(DriverContract, SavedRecordLoadsBackByteForByte) {
  for (uint32_t seed : {1U, 2U, 3U}) {
    SCOPED_TRACE(seed);
    const AllOptions saved = RandomRecord(seed);
    ASSERT_EQ(this->driver().SKVSaveConfigFileEx(saved, nullptr), 0);
    AllOptions loaded = RandomRecord(seed + 100);
    ASSERT_EQ(this->driver().SKVLoadConfigFileEx(loaded, nullptr), 0);
    EXPECT_EQ(BytesOf(loaded), BytesOf(saved));
  }
}

TYPED_TEST(DriverContract, SaveAndApplyThenLoadSettingsRoundTrips) {
  Settings first;
  first.options = RandomRecord(9);
  first.decodeLearningMode = 1;
  ASSERT_EQ(SaveAndApplySettings(this->driver(), first), 0);
  Settings second;
  ASSERT_EQ(LoadSettings(this->driver(), second), 0);
  EXPECT_EQ(BytesOf(second.options), BytesOf(first.options));
  EXPECT_EQ(second.decodeLearningMode, 1U);
}

TYPED_TEST(DriverContract, MissingSettingsFileLoadsTheDefaults) {
  AllOptions defaults = RandomRecord(4);
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(defaults, u""), 0);
  AllOptions startUp = RandomRecord(5);
  EXPECT_EQ(this->driver().SKVLoadConfigFileEx(startUp, nullptr), kLoadedDefaults);
  EXPECT_EQ(BytesOf(startUp), BytesOf(defaults));

  Settings s;
  s.options = RandomRecord(6);
  EXPECT_EQ(LoadSettings(this->driver(), s), 0);
  EXPECT_EQ(BytesOf(s.options), BytesOf(defaults));
}

TYPED_TEST(DriverContract, DefaultsDoNotDependOnWhatTheRecordHeld) {
  AllOptions a = RandomRecord(7);
  AllOptions b = RandomRecord(8);
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(a, u""), 0);
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(b, u""), 0);
  EXPECT_EQ(BytesOf(a), BytesOf(b));
}

TYPED_TEST(DriverContract, DecodeLearningModeSetThenGet) {
  for (uint32_t mode : {1U, 0U}) {
    SCOPED_TRACE(mode);
    const int32_t set = this->driver().SKVSetDecodeLearningMode(mode);
    ASSERT_TRUE(set == 0 || set == kLearningModeUnsupported) << set;
    uint32_t got = mode + 7;
    const int32_t get = this->driver().SKVGetDecodeLearningMode(got);
    ASSERT_TRUE(get == 0 || get == kLearningModeUnsupported) << get;
    EXPECT_EQ(got, mode);
  }
}

}  // namespace
}  // namespace settings
