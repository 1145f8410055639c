/*
 * Checks how a settings record travels between the driver and its editable copies. UnpackSettings
 * spreads the record into edits and enableChecks; PackSymbologyEnables and PackSymbologySettings
 * write the edits back, and the first tests compare whole records bytewise to show that nothing
 * else changes. The later tests run LoadSettings and SaveAndApplySettings against a recording
 * fake, whose scripted results decide where a sequence stops. They check the order of the calls,
 * the data handed over, the result returned and the state left behind.
 */
#include "settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fake_driver.h"

namespace settings {
namespace {

using test_support::FakeDriver;
using ::testing::ElementsAreArray;

using Bytes = std::array<uint8_t, sizeof(AllOptions)>;

// Comparing bytes rather than fields also catches changes in parts of the record that no editing
// copy covers.
Bytes BytesOf(const AllOptions& options) { return std::bit_cast<Bytes>(options); }

// Takes the generator by reference, so successive calls with one generator give different records
// while a fixed seed keeps the whole test repeatable.
AllOptions RandomRecord(std::mt19937& rng) {
  Bytes bytes;
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(rng());
  }
  return std::bit_cast<AllOptions>(bytes);
}

// The bytes the editing copies own: bits 0..16 of enabledSymbologies and bytes 1..5 of
// entries 0..16. Everything else must come back from a pack exactly as it was loaded.
bool EditedByPacking(int offset, int bit) {
  // The mask fills the first four bytes, lowest byte first. Offset 2 bit 0 is mask bit 16 and is
  // owned by packing; offset 2 bit 1 is bit 17 and must survive.
  if (offset < 4) {
    return offset * 8 + bit < kSymbologyCount;
  }
  // Entries of six bytes follow the mask. Offset 10 is byte 0 of entry 1 and must survive, while
  // offset 11 is byte 1 of that entry and belongs to the copies. Entries from kSymbologyCount up
  // to kEntryCount, and whatever lies behind them, are not edited either.
  const int entry = (offset - 4) / 6;
  const int byte = (offset - 4) % 6;
  return offset < 4 + 6 * kEntryCount && entry < kSymbologyCount && byte != 0;
}

TEST(PackUnpack, BytesNobodyEditsSurviveWhateverTheCopiesHold) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Settings s;
    s.options = RandomRecord(rng);
    const Bytes loaded = BytesOf(s.options);

    // Unpacking comes first, as in real use, but the loop then overwrites each copy, so the result
    // depends on the packing alone.
    UnpackSettings(s);
    for (SymbologyEdit& e : s.edits) {
      // 2 and larger values are not "on" for the mask; they must not leak into other bits.
      e.enabled = std::array<uint32_t, 4>{0, 1, 2, static_cast<uint32_t>(rng())}[rng() % 4];
      e.minLength = static_cast<uint8_t>(rng());
      e.maxLength = static_cast<uint8_t>(rng());
      e.outputFormat = static_cast<uint8_t>(rng());
      e.checkCharMode = static_cast<uint8_t>(rng());
      e.checkCharOutput = static_cast<uint8_t>(rng());
    }
    PackSymbologyEnables(s);
    PackSymbologySettings(s);

    const Bytes packed = BytesOf(s.options);
    for (int offset = 0; offset < static_cast<int>(packed.size()); ++offset) {
      // Goes bit by bit because the byte at offset 2 is shared: its lowest bit is edited and the
      // other seven are not.
      for (int bit = 0; bit < 8; ++bit) {
        if (EditedByPacking(offset, bit)) {
          continue;
        }
        ASSERT_EQ((packed[offset] >> bit) & 1, (loaded[offset] >> bit) & 1)
            << "offset " << offset << " bit " << bit;
      }
    }
    // And the owned bytes now agree with the copies.
    for (int j = 0; j < kSymbologyCount; ++j) {
      const SymbologyEdit& e = s.edits[j];
      const SymbologySettings& entry = s.options.symbologies[j];
      // The mask and the check box read enabled differently. For a value of 2 the mask bit must be
      // 0 while the box is 1.
      EXPECT_EQ((s.options.enabledSymbologies >> j) & 1, e.enabled == 1 ? 1U : 0U) << j;
      EXPECT_EQ(s.enableChecks[j], e.enabled != 0 ? 1 : 0) << j;
      EXPECT_EQ(entry.minLength, e.minLength);
      EXPECT_EQ(entry.maxLength, e.maxLength);
      EXPECT_EQ(entry.outputFormat, e.outputFormat);
      EXPECT_EQ(entry.checkCharMode, e.checkCharMode);
      EXPECT_EQ(entry.checkCharOutput, e.checkCharOutput);
    }
  }
}

// Without edits, packing must be the exact inverse of unpacking. Opening and saving the settings
// unchanged therefore leaves the record identical, including mask bits 17 to 31 and the unedited
// bytes.
TEST(PackUnpack, UnpackThenPackGivesTheRecordBackByteForByte) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    std::mt19937 rng(seed);
    Settings s;
    s.options = RandomRecord(rng);
    const Bytes loaded = BytesOf(s.options);
    UnpackSettings(s);
    PackSymbologyEnables(s);
    PackSymbologySettings(s);
    EXPECT_EQ(BytesOf(s.options), loaded) << seed;
  }
}

TEST(PackUnpack, UnpackFillsBothCopiesFromTheRecord) {
  Settings s;
  s.options.enabledSymbologies = 0xFFFE0000U | 0x10005U;  // ids 0, 2 and 16, plus high bits
  for (int j = 0; j < kEntryCount; ++j) {
    // The four values after the first byte differ within an entry, so swapped fields are noticed:
    // entry 0 holds 1, 2, 3, 4. The first byte has no editing copy and is set to 0xA0 + j, so
    // reading from one byte too early would show at once.
    s.options.symbologies[j] = {static_cast<uint8_t>(0xA0 + j), static_cast<uint8_t>(j + 1),
                                static_cast<uint8_t>(j + 2),    static_cast<uint8_t>(j + 3),
                                static_cast<uint8_t>(j + 4),    static_cast<uint8_t>(j & 1)};
  }
  // Starts from a value that is neither 0 nor 1, so an entry that UnpackSettings skips cannot pass
  // by chance.
  s.enableChecks.fill(7);
  UnpackSettings(s);
  for (int j = 0; j < kSymbologyCount; ++j) {
    SCOPED_TRACE(j);
    const uint32_t on = (j == 0 || j == 2 || j == 16) ? 1 : 0;
    EXPECT_EQ(s.edits[j].enabled, on);
    EXPECT_EQ(s.enableChecks[j], on);
    EXPECT_EQ(s.edits[j].minLength, j + 1);
    EXPECT_EQ(s.edits[j].maxLength, j + 2);
    EXPECT_EQ(s.edits[j].outputFormat, j + 3);
    EXPECT_EQ(s.edits[j].checkCharMode, j + 4);
    EXPECT_EQ(s.edits[j].checkCharOutput, j & 1);
  }
}

TEST(PackUnpack, ClearingOneFlagClearsOnlyItsBit) {
  for (int id = 0; id < kSymbologyCount; ++id) {
    SCOPED_TRACE(id);
    Settings s;
    s.options.enabledSymbologies = 0xFFFFFFFFU;
    UnpackSettings(s);
    s.edits[id].enabled = 0;
    PackSymbologyEnables(s);
    // For id 0 the expected mask is 0xFFFFFFFE. Bits 17 to 31 have to stay set too, although no
    // edit stands for them.
    EXPECT_EQ(s.options.enabledSymbologies, ~(uint32_t{1} << id));
    for (int j = 0; j < kSymbologyCount; ++j) {
      EXPECT_EQ(s.enableChecks[j], j == id ? 0 : 1) << j;
    }
  }
}

// The mask starts with all 17 bits set and ends as 0x10, so packing clears bits as well as setting
// them. Edit 3 holds 2, which checks its box but leaves its bit off; edit 4 holds 1 and gets both;
// the untouched edit 5 gets neither.
TEST(PackUnpack, OnlyExactlyOneSetsTheMaskBitWhileAnyNonzeroChecksTheBox) {
  Settings s;
  s.options.enabledSymbologies = 0x1FFFF;
  s.edits[3].enabled = 2;
  s.edits[4].enabled = 1;
  PackSymbologyEnables(s);
  EXPECT_EQ(s.options.enabledSymbologies, 0x10U);
  EXPECT_EQ(s.enableChecks[3], 1);
  EXPECT_EQ(s.enableChecks[4], 1);
  EXPECT_EQ(s.enableChecks[5], 0);
}

// ---- the driver sequences ----

enum class Sequence { kLoad, kSaveAndApply };

// One scripted run: the results the fake should give, the calls that must then be seen, and the
// final result. An op missing from results is left unscripted, and the cases count on it
// succeeding.
struct SequenceCase {
  const char* name;
  Sequence sequence;
  std::vector<std::pair<std::string, int32_t>> results;  // scripted first results per op
  std::vector<std::string> expectedOps;
  int32_t expectedResult;
};

// GoogleTest finds this by its name and prints the case name in failures instead of a dump of the
// structure's bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// These lists must stay above kSequenceCases. The table copies them during static initialization,
// which runs in order of definition within a file, so a list defined later would still be
// unconstructed when copied.
const std::vector<std::string> kLoadOps = {"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode"};
const std::vector<std::string> kSaveOps = {"SKVSaveConfigFileEx", "SKVSetDecodeLearningMode",
                                           "SKVSetAllOptions"};
const std::vector<std::string> kLoadOnly = {"SKVLoadConfigFileEx"};
const std::vector<std::string> kSaveOnly = {"SKVSaveConfigFileEx"};
const std::vector<std::string> kSaveAndMode = {"SKVSaveConfigFileEx", "SKVSetDecodeLearningMode"};

// Each special code counts as success from the matching calls alone: -63738 from the load of the
// file, -63728 from getting or setting the learning mode. From another call they end the sequence
// or are returned as they are. A failure stops the later calls, so a failed save never reaches the
// running driver.
const SequenceCase kSequenceCases[] = {
    {"LoadOk", Sequence::kLoad, {}, kLoadOps, 0},
    {"LoadDefaultsCountsAsSuccess",
     Sequence::kLoad,
     {{"SKVLoadConfigFileEx", -63738}},
     kLoadOps,
     0},
    {"LoadFails", Sequence::kLoad, {{"SKVLoadConfigFileEx", -1}}, kLoadOnly, -1},
    {"LoadLearningCodeIsNoSuccessForTheLoad",
     Sequence::kLoad,
     {{"SKVLoadConfigFileEx", -63728}},
     kLoadOnly,
     -63728},
    {"LoadPositiveResultFails", Sequence::kLoad, {{"SKVLoadConfigFileEx", 5}}, kLoadOnly, 5},
    {"GetModeUnsupportedCountsAsSuccess",
     Sequence::kLoad,
     {{"SKVGetDecodeLearningMode", -63728}},
     kLoadOps,
     0},
    {"GetModeDefaultsCodeIsNoSuccess",
     Sequence::kLoad,
     {{"SKVGetDecodeLearningMode", -63738}},
     kLoadOps,
     -63738},
    {"GetModeFails", Sequence::kLoad, {{"SKVGetDecodeLearningMode", -2}}, kLoadOps, -2},
    {"BothSuccessCodes",
     Sequence::kLoad,
     {{"SKVLoadConfigFileEx", -63738}, {"SKVGetDecodeLearningMode", -63728}},
     kLoadOps,
     0},

    {"SaveOk", Sequence::kSaveAndApply, {}, kSaveOps, 0},
    {"SaveFails", Sequence::kSaveAndApply, {{"SKVSaveConfigFileEx", -1}}, kSaveOnly, -1},
    {"SaveDefaultsCodeIsAFailure",
     Sequence::kSaveAndApply,
     {{"SKVSaveConfigFileEx", -63738}},
     kSaveOnly,
     -63738},
    {"SaveLearningCodeIsAFailure",
     Sequence::kSaveAndApply,
     {{"SKVSaveConfigFileEx", -63728}},
     kSaveOnly,
     -63728},
    {"SetModeUnsupportedStillApplies",
     Sequence::kSaveAndApply,
     {{"SKVSetDecodeLearningMode", -63728}},
     kSaveOps,
     0},
    {"SetModeFailsSkipsApply",
     Sequence::kSaveAndApply,
     {{"SKVSetDecodeLearningMode", -5}},
     kSaveAndMode,
     -5},
    {"SetModeDefaultsCodeSkipsApply",
     Sequence::kSaveAndApply,
     {{"SKVSetDecodeLearningMode", -63738}},
     kSaveAndMode,
     -63738},
    {"ApplyFails", Sequence::kSaveAndApply, {{"SKVSetAllOptions", -3}}, kSaveOps, -3},
    {"ApplyResultIsReturnedAsItIs",
     Sequence::kSaveAndApply,
     {{"SKVSetAllOptions", -63728}},
     kSaveOps,
     -63728},
};

class DriverSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(DriverSequence, CallsInOrderAndReturns) {
  const SequenceCase& c = GetParam();
  FakeDriver driver;
  for (const auto& [op, result] : c.results) {
    driver.Script(op, {result});
  }
  std::mt19937 rng(7);
  AllOptions file = RandomRecord(rng);
  // The file, the handed-in record and the two modes all differ, so data taken from the wrong
  // place cannot match by accident.
  driver.settingsFile = file;
  driver.decodeLearningMode = 0x1234;

  Settings s;
  s.options = RandomRecord(rng);
  s.decodeLearningMode = 0x55;
  const AllOptions handedIn = s.options;

  const int32_t result =
      c.sequence == Sequence::kLoad ? LoadSettings(driver, s) : SaveAndApplySettings(driver, s);

  EXPECT_EQ(result, c.expectedResult);
  EXPECT_THAT(driver.ops(), ElementsAreArray(c.expectedOps));
  const auto& calls = driver.calls();
  // Has to be fatal, because the checks below index into calls and would read past its end if
  // calls were absent.
  ASSERT_EQ(calls.size(), c.expectedOps.size());
  EXPECT_EQ(calls[0].fileName, u"null");  // the settings file, never the defaults
  if (c.sequence == Sequence::kLoad) {
    return;
  }
  ASSERT_TRUE(calls[0].options.has_value());
  EXPECT_EQ(BytesOf(*calls[0].options), BytesOf(handedIn));
  // On saving, call 1 sets the mode and call 2 applies the record. Sequences that stop early have
  // fewer calls, hence the size checks before each access.
  if (calls.size() > 1) {
    EXPECT_EQ(calls[1].value, 0x55U);
  }
  if (calls.size() > 2) {
    ASSERT_TRUE(calls[2].options.has_value());
    EXPECT_EQ(BytesOf(*calls[2].options), BytesOf(handedIn));
  }
  // Saving must not alter the caller's settings, and this is checked for the failing sequences
  // too.
  EXPECT_EQ(BytesOf(s.options), BytesOf(handedIn));
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Sequences, DriverSequence, ::testing::ValuesIn(kSequenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadSettings, FillsTheRecordAndTheModeFromTheDriver) {
  struct Case {
    const char* name;
    int32_t loadResult;
    int32_t modeResult;
  };
  // The special codes are still successes that deliver data. In all three cases the result must be
  // 0 and both the record and the mode must be taken over, not skipped because the code was not
  // zero.
  const Case cases[] = {{"plain", 0, 0},
                        {"defaults loaded", kLoadedDefaults, 0},
                        {"learning unsupported", 0, kLearningModeUnsupported}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDriver driver;
    std::mt19937 rng(11);
    driver.settingsFile = RandomRecord(rng);
    driver.decodeLearningMode = 3;
    driver.Script("SKVLoadConfigFileEx", {c.loadResult});
    driver.Script("SKVGetDecodeLearningMode", {c.modeResult});
    Settings s;
    ASSERT_EQ(LoadSettings(driver, s), 0);
    EXPECT_EQ(BytesOf(s.options), BytesOf(*driver.settingsFile));
    EXPECT_EQ(s.decodeLearningMode, 3U);
  }
}

TEST(LoadSettings, MissingSettingsFileLoadsTheDefaults) {
  FakeDriver driver;
  std::mt19937 rng(5);
  // No settings file is set on the fake, so its load falls back to defaults. Random defaults make
  // sure that the record really came from there and not from a freshly built Settings.
  driver.defaults = RandomRecord(rng);
  Settings s;
  ASSERT_EQ(LoadSettings(driver, s), 0);
  EXPECT_EQ(BytesOf(s.options), BytesOf(driver.defaults));
}

TEST(SaveAndApplySettings, SuccessLeavesFileRunningDriverAndRecordInAgreement) {
  FakeDriver driver;
  std::mt19937 rng(9);
  Settings s;
  s.options = RandomRecord(rng);
  s.decodeLearningMode = 42;
  ASSERT_EQ(SaveAndApplySettings(driver, s), 0);
  // The file must exist before it is dereferenced. The record is then compared in both places it
  // has to reach, the settings file and the running driver, since saving alone would leave the
  // driver on its old options until the next load.
  ASSERT_TRUE(driver.settingsFile.has_value());
  EXPECT_EQ(BytesOf(*driver.settingsFile), BytesOf(s.options));
  EXPECT_EQ(BytesOf(driver.running), BytesOf(s.options));
  EXPECT_EQ(driver.decodeLearningMode, 42U);
}

}  // namespace
}  // namespace settings
