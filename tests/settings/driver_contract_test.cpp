// What the settings code relies on from a driver, checked against both the recording fake and the
// binding to the simulated driver library, so the fake cannot drift from the real thing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "platform/skvread/skvread.h"
#include "settings/binding/driver_library.h"
#include "settings/capabilities.h"
#include "settings/catalogue.h"
#include "settings/driver.h"
#include "settings/records.h"
#include "settings/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/files.h"

namespace settings {
namespace {

using Bytes = std::array<uint8_t, sizeof(AllOptions)>;
using test_support::FakeDriver;

// The fake fails as the library does.
static_assert(FakeDriver::kFileError == SKV_ERROR_FILE);
// These codes are compared at compile time, so the tests below can use the fake's constants for
// both backends.
static_assert(FakeDriver::kArgumentError == SKV_ERROR_ARGUMENT);
static_assert(FakeDriver::kNotOpen == SKV_ERROR_NOT_OPEN);

// Turns the record into plain bytes so that a comparison covers reserved and unnamed parts as well
// as the named fields.
Bytes BytesOf(const AllOptions& options) { return std::bit_cast<Bytes>(options); }

// The same seed gives the same record. Tests use this to rebuild the expected contents later
// instead of keeping a copy.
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
  FakeDriver fake_;
};

// The library in a state directory of its own, fresh for every test.
class LibraryBackend {
 public:
  // Members are built in declaration order, so the folder exists and SKVREAD_HOME points to it
  // before MakeLibraryDriver runs. Moving driver_ above them would create the driver while the
  // variable still has its earlier value.
  LibraryBackend() : driver_(MakeLibraryDriver()) {}
  LibraryBackend(const LibraryBackend&) = delete;
  LibraryBackend& operator=(const LibraryBackend&) = delete;

  Driver& driver() { return *driver_; }

 private:
  test_support::TempFolder home_{"skv-contract"};
  test_support::ScopedEnv homeEnv_{"SKVREAD_HOME", home_.path()};
  std::unique_ptr<Driver> driver_;  // last, so that it goes before its folder
};

// GoogleTest builds a new fixture for each test, so each one starts with a fresh backend and no
// state carried over from another. Tests reach driver() through this-> because the base class
// depends on the type parameter.
template <typename Backend>
class DriverContract : public ::testing::Test {
 protected:
  Driver& driver() { return backend_.driver(); }

 private:
  Backend backend_;
};

// Supplies the suffix of the suite name, so results read DriverContract/Fake and
// DriverContract/Library instead of a bare index.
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
    // The target starts with a different random record (seed 101 for seed 1), so a load that
    // writes nothing or leaves a part out shows up as a difference.
    AllOptions loaded = RandomRecord(seed + 100);
    ASSERT_EQ(this->driver().SKVLoadConfigFileEx(loaded, nullptr), 0);
    EXPECT_EQ(BytesOf(loaded), BytesOf(saved));
  }
}

TYPED_TEST(DriverContract, SaveAndApplyThenLoadSettingsRoundTrips) {
  Settings first;
  first.options = RandomRecord(9);
  first.decodeLearningMode = 1;
  // Goes through the settings functions rather than the raw driver calls, so it also covers the
  // learning mode, which is set and read by calls of its own next to the record.
  ASSERT_EQ(SaveAndApplySettings(this->driver(), first), 0);
  Settings second;
  ASSERT_EQ(LoadSettings(this->driver(), second), 0);
  EXPECT_EQ(BytesOf(second.options), BytesOf(first.options));
  EXPECT_EQ(second.decodeLearningMode, 1U);
}

TYPED_TEST(DriverContract, MissingSettingsFileLoadsTheDefaults) {
  AllOptions defaults = RandomRecord(4);
  // An empty name asks for the defaults, while nullptr means the settings file. With no file saved
  // yet, the second load must return kLoadedDefaults and still fill the record.
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(defaults, u""), 0);
  AllOptions startUp = RandomRecord(5);
  EXPECT_EQ(this->driver().SKVLoadConfigFileEx(startUp, nullptr), kLoadedDefaults);
  EXPECT_EQ(BytesOf(startUp), BytesOf(defaults));

  Settings s;
  s.options = RandomRecord(6);
  // LoadSettings turns kLoadedDefaults into 0, so a first start without a settings file is no
  // error to its caller.
  EXPECT_EQ(LoadSettings(this->driver(), s), 0);
  EXPECT_EQ(BytesOf(s.options), BytesOf(defaults));
}

// The two records start with different random contents. A byte that the driver left unwritten
// would keep those contents and make the results differ.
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
    // A terminal may report the mode as unsupported, and that is accepted here. The value must
    // still be kept and returned, as the check of got below demands in both cases.
    ASSERT_TRUE(set == 0 || set == kLearningModeUnsupported) << set;
    // Starts at a value other than the expected one (8 for mode 1, 7 for mode 0), so a get that
    // writes nothing fails.
    uint32_t got = mode + 7;
    const int32_t get = this->driver().SKVGetDecodeLearningMode(got);
    ASSERT_TRUE(get == 0 || get == kLearningModeUnsupported) << get;
    EXPECT_EQ(got, mode);
  }
}

TYPED_TEST(DriverContract, ANamedFileRoundTripsAndANameWithAPathIsRefused) {
  const AllOptions saved = RandomRecord(10);
  ASSERT_EQ(this->driver().SKVSaveConfigFileEx(saved, u"profile-a.ini"), 0);
  AllOptions loaded = RandomRecord(11);
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(loaded, u"profile-a.ini"), 0);
  EXPECT_EQ(BytesOf(loaded), BytesOf(saved));

  AllOptions missing = RandomRecord(12);
  // profile-b.ini was never saved. Unlike the settings file, a missing named file is an error and
  // does not fall back to the defaults.
  EXPECT_EQ(this->driver().SKVLoadConfigFileEx(missing, u"profile-b.ini"), FakeDriver::kFileError);
  EXPECT_EQ(BytesOf(missing), BytesOf(RandomRecord(12))) << "a failed load fills nothing";

  // Both kinds of slash are refused, for saving and loading alike, so a name cannot lead out of
  // the driver's own folder. The refused load must also leave the record as it was.
  for (const char16_t* name : {u"../settings.ini", u"sub/profile.ini", u"sub\\profile.ini"}) {
    SCOPED_TRACE(testing::Message() << "name " << std::u16string_view(name).size());
    EXPECT_EQ(this->driver().SKVSaveConfigFileEx(saved, name), FakeDriver::kArgumentError);
    AllOptions record = RandomRecord(13);
    EXPECT_EQ(this->driver().SKVLoadConfigFileEx(record, name), FakeDriver::kArgumentError);
    EXPECT_EQ(BytesOf(record), BytesOf(RandomRecord(13)));
  }
}

// The empty name can be loaded but not saved. The defaults are read before and after the refused
// save, because the error code alone would not show that nothing was written.
TYPED_TEST(DriverContract, TheDefaultsCannotBeSavedOver) {
  AllOptions before = RandomRecord(14);
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(before, u""), 0);
  EXPECT_EQ(this->driver().SKVSaveConfigFileEx(RandomRecord(15), u""), FakeDriver::kArgumentError);
  AllOptions after = RandomRecord(16);
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(after, u""), 0);
  EXPECT_EQ(BytesOf(after), BytesOf(before));
}

// The running driver takes the record; the settings file stays as it was saved.
TYPED_TEST(DriverContract, SetAllOptionsLeavesTheSettingsFile) {
  const AllOptions saved = RandomRecord(17);
  ASSERT_EQ(this->driver().SKVSaveConfigFileEx(saved, nullptr), 0);
  EXPECT_EQ(this->driver().SKVSetAllOptions(RandomRecord(18)), 0);
  AllOptions loaded{};
  ASSERT_EQ(this->driver().SKVLoadConfigFileEx(loaded, nullptr), 0);
  EXPECT_EQ(BytesOf(loaded), BytesOf(saved));
}

TYPED_TEST(DriverContract, ScanningKeySetThenGet) {
  // The 7 shows that the key is stored as given and not reduced to 0 or 1. Ending on 1 after 7
  // shows that a smaller value replaces a larger one completely.
  for (uint32_t key : {0U, 7U, 1U}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(this->driver().SKVSetScanningKey(key), 0);
    uint32_t got = key + 3;
    ASSERT_EQ(this->driver().SKVGetScanningKey(got), 0);
    EXPECT_EQ(got, key);
  }
}

// Calibrating and closing need an open scanner; opening twice is no error.
TYPED_TEST(DriverContract, OpenCalibrateAndClose) {
  // Opens are not counted: after two successful opens a single close ends the session, so the
  // calibration and the second close that follow report kNotOpen again. The calls build on each
  // other and cannot be reordered.
  Driver& d = this->driver();
  EXPECT_EQ(d.SKVSaveCalibration(), FakeDriver::kNotOpen);
  EXPECT_EQ(d.SKVClose(), FakeDriver::kNotOpen);
  EXPECT_EQ(d.SKVOpen(0, 0), 0);
  EXPECT_EQ(d.SKVOpen(0, 0), 0);
  EXPECT_EQ(d.SKVSaveCalibration(), 0);
  EXPECT_EQ(d.SKVClose(), 0);
  EXPECT_EQ(d.SKVSaveCalibration(), FakeDriver::kNotOpen);
  EXPECT_EQ(d.SKVClose(), FakeDriver::kNotOpen);
}

TYPED_TEST(DriverContract, TheLogIsWrittenWithTheScannerOpenOrNot) {
  EXPECT_EQ(this->driver().SKVSaveLogFile(), 0);
  ASSERT_EQ(this->driver().SKVOpen(0, 0), 0);
  EXPECT_EQ(this->driver().SKVSaveLogFile(), 0);
  EXPECT_EQ(this->driver().SKVClose(), 0);
}

// Both texts end in a NUL within their 128 units.
TYPED_TEST(DriverContract, ScannerInfoHoldsTwoTexts) {
  ScannerInfo info;
  // The fill makes each unit 0x5A5A, which is not zero, so a NUL found below must have been
  // written by the driver.
  std::memset(&info, 0x5A, sizeof info);
  ASSERT_EQ(this->driver().SKVGetScannerInfo(info), 0);
  for (const char16_t* text : {info.driverVersion, info.firmwareVersion}) {
    EXPECT_NE(std::find(text, text + 128, u'\0'), text + 128);
  }
}

// Both records are filled, every slot of the value lists written, up to the caller's reserve
// at their end, which is left as it was.
TYPED_TEST(DriverContract, AvailableOptionsFillBothRecords) {
  AvailableOptions available;
  AvailableValueLists lists;
  // The fill pattern marks bytes that were not written. The zero count below therefore also
  // requires that no value in the lists contains the byte 0x5A; a driver answer holding one would
  // fail although it was written.
  std::memset(&available, 0x5A, sizeof available);
  std::memset(&lists, 0x5A, sizeof lists);
  ASSERT_EQ(this->driver().SKVGetAvailableOptions(available, lists, 0), 0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&lists);
  const size_t filled = offsetof(AvailableValueLists, reserved);
  EXPECT_EQ(std::count(bytes, bytes + filled, 0x5A), 0);
  // The reserve must be 0x100 bytes long, run to the end of the structure and still hold the
  // caller's pattern throughout.
  EXPECT_EQ(std::count(bytes + filled, bytes + sizeof lists, 0x5A), 0x100);
  EXPECT_NE(available.triggerKeys, 0x5A5A5A5Au);
}

// The fake's first answers are the library's with its built-in terminal: what the pages are
// tested with is what the tool meets.
TEST(FakeAgainstLibrary, FirstAnswersAreTheBuiltInTerminals) {
  FakeBackend fake;
  LibraryBackend library;
  // Both records start zeroed, so bytes that a driver leaves alone, such as the reserve in the
  // value lists, are equal on both sides and do not disturb the bytewise comparison.
  struct Answers {
    AvailableOptions available{};
    AvailableValueLists lists{};
    uint32_t scanningKey = 0;
    uint32_t learningMode = 0;
  };
  // Uses EXPECT because the ASSERT macros return without a value and cannot be used in a lambda
  // that returns Answers.
  auto ask = [](Driver& d) {
    Answers a;
    EXPECT_EQ(d.SKVGetAvailableOptions(a.available, a.lists, 0), 0);
    EXPECT_EQ(d.SKVGetScanningKey(a.scanningKey), 0);
    EXPECT_EQ(d.SKVGetDecodeLearningMode(a.learningMode), 0);
    return a;
  };
  const Answers f = ask(fake.driver());
  const Answers l = ask(library.driver());
  EXPECT_EQ(std::memcmp(&f.available, &l.available, sizeof f.available), 0);
  const auto* fl = reinterpret_cast<const uint8_t*>(&f.lists);
  const auto* ll = reinterpret_cast<const uint8_t*>(&l.lists);
  // Finds the first differing byte instead of just reporting inequality, so the message gives an
  // offset that can be looked up in the structure.
  const auto diff = std::mismatch(fl, fl + sizeof f.lists, ll);
  EXPECT_EQ(diff.first, fl + sizeof f.lists)
      << "value lists differ from byte 0x" << std::hex << (diff.first - fl);
  EXPECT_EQ(f.scanningKey, l.scanningKey);
  EXPECT_EQ(f.learningMode, l.learningMode);
}

// The library's own defaults fit the length controls of the tool, bounded by the tool's rule.
TEST(LibraryDefaults, FitTheToolsLengthRanges) {
  LibraryBackend library;
  Capabilities caps{};
  ASSERT_TRUE(DiscoverCapabilities(library.driver(), caps));
  AllOptions defaults{};
  ASSERT_EQ(library.driver().SKVLoadConfigFileEx(defaults, u""), 0);
  for (int j = 0; j < kSymbologyCount; ++j) {
    SCOPED_TRACE(j);
    // The range is taken with the defaults' own mask, because the lower limit can depend on which
    // symbologies are enabled together. The three checks form a chain, lower <= minLength <=
    // maxLength <= upper, which puts both lengths within the range.
    const LengthLimits range = LengthRange(caps, defaults.enabledSymbologies, j);
    EXPECT_GE(defaults.symbologies[j].minLength, range.lower);
    EXPECT_LE(defaults.symbologies[j].minLength, defaults.symbologies[j].maxLength);
    EXPECT_LE(defaults.symbologies[j].maxLength, range.upper);
  }
}

}  // namespace
}  // namespace settings
