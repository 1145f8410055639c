// The built-in terminal and the defaults: what the scanner offers and that the defaults fit it.
#include "platform/skvread/emulated_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/skvread/record_ini.h"
#include "platform/skvread/skvread.h"
#include "tests/platform/skvread/state_folder.h"

namespace skvread_test {
namespace {

using Record = std::array<uint8_t, SKV_ALL_OPTIONS_SIZE>;
using Lists = std::array<uint8_t, SKV_AVAILABLE_VALUE_LISTS_SIZE>;

// Reads one list of byte values: it ends at the first 0xFF or, when every slot is in use, after
// `slots` entries. The slot check comes first in the condition, so a full list is never read past
// its end. With 8 slots, the bytes 0, 3, 4, 0xFF give {0, 3, 4}; a leading 0xFF gives an empty
// list.
std::vector<int> ByteList(const uint8_t* at, int slots) {
  std::vector<int> values;
  for (int k = 0; k < slots && at[k] != 0xFF; ++k) {
    values.push_back(at[k]);
  }
  return values;
}

// The 32-bit counterpart of ByteList, with -1 as the end mark. `slots` counts words, not bytes, so
// 8 slots span 32 bytes.
std::vector<int32_t> WordList(const uint8_t* at, int slots) {
  std::vector<int32_t> values;
  for (int k = 0; k < slots; ++k) {
    int32_t v;
    // Copied rather than read through a cast pointer, since a byte buffer promises no alignment
    // for int32_t.
    std::memcpy(&v, at + 4 * k, 4);
    if (v == -1) {
      break;
    }
    values.push_back(v);
  }
  return values;
}

// Reads in the byte order of the machine, so the expected constants below are plain numbers of the
// host.
uint32_t U32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

class BuiltInTerminal : public StateFolder {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on all three
  // buffers having been filled by successful calls.
  void SetUp() override {
    StateFolder::SetUp();
    ASSERT_EQ(SKVLoadConfigFileEx(reinterpret_cast<SKVAllOptions*>(defaults_.data()), u""), SKV_OK);
    ASSERT_EQ(SKVGetAvailableOptions(reinterpret_cast<SKVAllOptions*>(available_.data()),
                                     reinterpret_cast<SKVAvailableValueLists*>(lists_.data()), 0),
              SKV_OK);
  }
  Record defaults_{};
  Record available_{};
  Lists lists_{};
};

// The expected offer for one symbology. The order of the values counts, because the lists are
// compared as whole vectors, and an empty vector stands for a list that ends at its first slot.
struct SymbologyOffer {
  int low, high;
  std::vector<int> outputFormats;
  std::vector<int> checkCharModes;
};

// What the scanner reads, symbology by symbology; a symbology the tool names no output format
// for offers none.
const std::array<SymbologyOffer, 17> kOffers = {{
    {2, 52, {0, 1, 2, 3}, {0, 1}},
    {2, 63, {0, 1}, {0, 1}},
    {10, 18, {0, 1}, {0, 1}},
    {8, 13, {0, 1, 14}, {0, 1}},
    {9, 12, {0, 1}, {0, 1}},
    {7, 7, {0, 1, 2}, {0, 1}},
    {2, 67, {}, {0, 1}},
    {4, 94, {}, {0, 1}},
    {1, 70, {}, {0, 1}},
    {1, 98, {0, 4, 8, 32, 16, 20, 24, 48, 2, 6, 10, 34, 64, 128, 192}, {0, 1}},
    {1, 57, {}, {0, 1, 2, 3}},
    {1, 65, {}, {0, 1, 2, 3, 4}},
    {14, 14, {0, 1}, {0, 1}},
    {14, 14, {0, 1}, {0, 1}},
    {1, 74, {}, {0, 1}},
    {14, 14, {0, 1}, {0, 1}},
    {1, 74, {}, {0, 1}},
}};

// Pins the offer byte by byte. Each symbology has a 6-byte entry from offset 4 in the options and
// 72 bytes in the lists, made of three lists of 24. The lists have room for 32 symbologies: 32 *
// 72 = 2304 = 0x900, which is where the lists of the other settings begin.
TEST_F(BuiltInTerminal, OffersEverySetting) {
  for (int j = 0; j < 17; ++j) {
    SCOPED_TRACE(j);
    // Bytes 1 and 2 of the entry hold the shortest and longest length: for symbology 3 these are
    // offsets 23 and 24, expected to be 8 and 13.
    EXPECT_EQ(available_[5 + 6 * j], kOffers[j].low);
    EXPECT_EQ(available_[6 + 6 * j], kOffers[j].high);
    const uint8_t* lists = &lists_[72 * j];
    EXPECT_EQ(ByteList(lists, 24), kOffers[j].outputFormats);
    EXPECT_EQ(ByteList(lists + 24, 24), kOffers[j].checkCharModes);
    EXPECT_EQ(ByteList(lists + 48, 24), (std::vector<int>{0, 1}));
  }
  // The entries after the 17 known symbologies must offer no output format; only the first of
  // their three lists is looked at.
  for (int j = 17; j < 32; ++j) {
    EXPECT_TRUE(ByteList(&lists_[72 * j], 24).empty()) << j;
  }
  EXPECT_EQ(available_[194], 1);
  EXPECT_EQ(available_[192], 1);
  EXPECT_EQ(available_[190], 2);
  EXPECT_EQ(U32(&available_[232]), 0x01FBu);

  struct Values {
    int offset, slots;
    std::vector<int32_t> values;
  };
  const Values bytes[] = {{0x900, 8, {0, 1}},    {0x908, 8, {0, 1, 2, 3, 128}},
                          {0x910, 8, {0, 1}},    {0x918, 8, {0, 1, 2}},
                          {0x920, 8, {0, 3, 4}}, {0x928, 8, {0, 1, 2, 3, 4}},
                          {0x930, 8, {0, 1}}};
  // ByteList returns int and the table holds int32_t, hence the copy into a vector of the type
  // that can be compared.
  for (const Values& v : bytes) {
    const std::vector<int> got = ByteList(&lists_[v.offset], v.slots);
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.end()), v.values) << std::hex << v.offset;
  }
  // The offsets follow from the slot counts: 2 slots take 8 bytes and 8 slots take 32, so 0x958 is
  // followed by 0x978 and that by 0x980. Changing a slot count therefore moves everything behind
  // it.
  const Values words[] = {{0x940, 2, {0, 9}},       {0x948, 2, {1, 9}},       {0x950, 2, {1, 9}},
                          {0x958, 8, {0, 1, 2, 3}}, {0x978, 2, {1, 8}},       {0x980, 8, {0, 1}},
                          {0x9A0, 8, {0, 1}},       {0x9E0, 8, {0, 1, 2, 3}}, {0xA00, 8, {0, 1}},
                          {0xA40, 8, {0, 1, 256}}};
  for (const Values& v : words) {
    EXPECT_EQ(WordList(&lists_[v.offset], v.slots), v.values) << std::hex << v.offset;
  }

  std::array<char16_t, SKV_SCANNER_INFO_SIZE / 2> info{};
  ASSERT_EQ(SKVGetScannerInfo(reinterpret_cast<SKVScannerInfo*>(info.data())), SKV_OK);
  EXPECT_FALSE(std::u16string(info.data()).empty());
  // The offset is in char16_t units: the second text starts 128 units, or 256 bytes, into the
  // structure.
  EXPECT_FALSE(std::u16string(info.data() + 128).empty());
}

// Checked here on the answer itself; that the tool's length controls take the defaults is
// checked with the tool's own rule beside the driver contract.
TEST_F(BuiltInTerminal, DefaultsAreValidAgainstTheTerminal) {
  const uint32_t enabled = U32(&defaults_[0]);
  // One bit for each of the 17 symbologies, bits 0 to 16.
  EXPECT_EQ(enabled, 0x0001FFFFu);
  for (int j = 0; j < 17; ++j) {
    SCOPED_TRACE(j);
    const uint8_t* entry = &defaults_[4 + 6 * j];
    // The three checks together give low <= min <= max <= high, so neither length can leave the
    // offered range.
    EXPECT_GE(entry[1], available_[5 + 6 * j]);
    EXPECT_LE(entry[1], entry[2]);
    EXPECT_LE(entry[2], available_[6 + 6 * j]);
    // An offered output format, or 0 where none is offered.
    const std::vector<int> formats = ByteList(&lists_[72 * j], 24);
    if (formats.empty()) {
      EXPECT_EQ(entry[3], 0);
    } else {
      EXPECT_NE(std::find(formats.begin(), formats.end(), entry[3]), formats.end());
    }
    const std::vector<int> modes = ByteList(&lists_[72 * j + 24], 24);
    EXPECT_NE(std::find(modes.begin(), modes.end(), entry[4]), modes.end());
    EXPECT_LE(entry[5], 1);
  }
  // The k-th field here belongs to the k-th list from 0x900, so the order must be kept: field 200
  // is k = 4 and is looked up at 0x920, which offers {0, 3, 4}.
  const int byteFields[] = {196, 197, 198, 199, 200, 201, 202};
  for (int k = 0; k < 7; ++k) {
    const std::vector<int> offered = ByteList(&lists_[0x900 + 8 * k], 8);
    EXPECT_NE(std::find(offered.begin(), offered.end(), defaults_[byteFields[k]]), offered.end())
        << byteFields[k];
  }
  struct Word {
    int field, list, slots;
  };
  const Word wordFields[] = {{204, 0x940, 2}, {208, 0x948, 2}, {212, 0x950, 2}, {216, 0x958, 8},
                             {220, 0x978, 2}, {224, 0x980, 8}, {228, 0x9A0, 8}, {236, 0x9E0, 8},
                             {240, 0xA00, 8}, {248, 0xA40, 8}};
  for (const Word& w : wordFields) {
    const auto value = static_cast<int32_t>(U32(&defaults_[w.field]));
    const std::vector<int32_t> offered = WordList(&lists_[w.list], w.slots);
    // Has to stop the test, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(offered.empty()) << w.field;
    // A list of two slots is a range, low and high, and not a choice of two values: with {1, 9} a
    // value of 5 is fine. Longer lists must contain the value itself.
    if (w.slots == 2) {
      EXPECT_GE(value, offered.front()) << w.field;
      EXPECT_LE(value, offered.back()) << w.field;
    } else {
      EXPECT_NE(std::find(offered.begin(), offered.end(), value), offered.end()) << w.field;
    }
  }
  // This field is a set of bits, so the rule is that no bit is set outside the offered ones.
  EXPECT_EQ(U32(&defaults_[232]) & ~U32(&available_[232]), 0u);
  EXPECT_TRUE(
      skvread::RecordProblems(skvread::BuiltInDefaults(), skvread::BuiltInTerminal()).empty());
}

// One byte changed in otherwise valid defaults, and a piece of the message that must come of it.
// Offsets into a symbology are written 4 + 6 * symbology + byte, where bytes 1 to 5 are minLength,
// maxLength, outputFormat, checkCharMode and checkCharOutput.
struct MisfitCase {
  const char* label;
  int offset;
  uint8_t value;
  const char* mentioned;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be shown
// as raw bytes.
void PrintTo(const MisfitCase& c, std::ostream* os) { *os << c.label; }

class Misfits : public ::testing::TestWithParam<MisfitCase> {};

TEST_P(Misfits, RecordProblemsNameWhatTheTerminalDoesNotOffer) {
  skvread::RecordBytes record = skvread::BuiltInDefaults();
  record[GetParam().offset] = GetParam().value;
  const std::vector<std::string> problems =
      skvread::RecordProblems(record, skvread::BuiltInTerminal());
  ASSERT_FALSE(problems.empty());
  std::string all;
  // The problems are joined before the search, so a case holds wherever its text stands among them
  // and whatever else the same byte upsets.
  for (const std::string& p : problems) {
    all += p + "\n";
  }
  EXPECT_NE(all.find(GetParam().mentioned), std::string::npos) << all;
}

// Two cases change the second byte of a 32-bit field, counted in little-endian order. Byte 249 is
// the second of the field at 248, so a 2 there reads as 2 * 256 = 512. Byte 233 is the second of
// the field at 232, so 0x04 sets bit 0x0400, which the offered 0x01FB lacks.
INSTANTIATE_TEST_SUITE_P(
    Cases, Misfits,
    ::testing::Values(
        MisfitCase{"Code39ShorterThanAlone", 4 + 1, 0, "[symbology.0] minLength 0 is below 1"},
        MisfitCase{"WpcTooShort", 4 + 6 * 3 + 1, 7, "[symbology.3] minLength 7 is below 8"},
        MisfitCase{"UpcEAboveItsOwn", 4 + 6 * 5 + 2, 8, "[symbology.5] maxLength 8 is above 7"},
        MisfitCase{"MinAboveMax", 4 + 2, 1, "minLength is above"},
        MisfitCase{"Code128FormatNotOffered", 4 + 6 * 9 + 3, 1, "outputFormat 1"},
        MisfitCase{"IataMode", 4 + 6 * 11 + 4, 5, "checkCharMode 5"},
        MisfitCase{"CheckOutput", 4 + 6 * 2 + 5, 2, "checkCharOutput 2"},
        MisfitCase{"OutputDestination", 200, 1, "outputDestination 1"},
        MisfitCase{"ReadTimeout", 212, 10, "readTimeout 10"},
        MisfitCase{"DecodeLevel", 249, 2, "decodeLevel 512"},
        MisfitCase{"Keys", 233, 0x04, "triggerKeys"}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty value empties the pair like any list: neither length of the entry can be set.
TEST(TerminalText, EmptyLengthsMakeBothLengthsUnsettable) {
  skvread::Terminal terminal;
  skvread::Problem problem;
  ASSERT_TRUE(skvread::ParseTerminal("[symbology.4]\nlengths =\n[symbology.5]\nlengths = 3,9\n",
                                     "t.ini", &terminal, &problem))
      << problem.Text();
  // 0xFF marks a length that cannot be set, the same byte that ends a byte list. Symbology 5 is
  // given real lengths to show that the mark stays within its own entry.
  EXPECT_EQ(terminal.available[5 + 6 * 4], 0xFF);
  EXPECT_EQ(terminal.available[6 + 6 * 4], 0xFF);
  EXPECT_EQ(terminal.available[5 + 6 * 5], 3);
  EXPECT_EQ(terminal.available[6 + 6 * 5], 9);
  EXPECT_FALSE(
      skvread::ParseTerminal("[symbology.4]\nlengths = 3\n", "t.ini", &terminal, &problem));
  EXPECT_NE(problem.Text().find("t.ini:2: lengths must be LOW,HIGH"), std::string::npos)
      << problem.Text();
}

// A value that opens with `;` is all comment, whatever follows it; a later `;` ends a value only
// after white space.
TEST(TerminalText, CommentsEndValues) {
  struct Case {
    const char* line;
    const char* value;
  };
  const Case cases[] = {
      {"driverVersion = v; 9", "v; 9"}, {"driverVersion = v ; 9", "v"},
      {"driverVersion = v\t;9", "v"},   {"driverVersion =;x", ""},
      {"driverVersion =;x\t;y", ""},    {"driverVersion = ; x ; y", ""},
  };
  for (const Case& c : cases) {
    // Made anew for each case: several expect an empty value in a row, and a reused terminal could
    // pass on what the case before it left.
    skvread::Terminal terminal;
    skvread::Problem problem;
    ASSERT_TRUE(skvread::ParseTerminal(std::string("[info]\n") + c.line + "\n", "t.ini", &terminal,
                                       &problem))
        << c.line << ": " << problem.Text();
    EXPECT_EQ(terminal.driverVersion, c.value) << c.line;
  }
}

// The text sets unusual values on purpose: an end mark inside a list, an empty list, a length of
// 255, a `;` within a value, and one fault with counts beside one without.
TEST(TerminalText, PrintedTerminalReadsBackTheSame) {
  skvread::Terminal original;
  skvread::Problem problem;
  ASSERT_TRUE(
      skvread::ParseTerminal("[info]\ndriverVersion = v; 9\n"
                             "[values]\ndecodeLevel = -1,5\nvibrator =\n"
                             "[symbology.12]\nlengths = 255,14\ncheckCharOutputs = 1\n"
                             "[defaults]\nfile = d.ini\n[calibration]\nmilliseconds = 7\n"
                             "[faults]\nSKVOpen = -1 x2 after3\nSKVClose = -4\n",
                             "t.ini", &original, &problem))
      << problem.Text();
  skvread::Terminal again;
  ASSERT_TRUE(
      skvread::ParseTerminal(skvread::FormatTerminal(original), "again.ini", &again, &problem))
      << problem.Text();
  EXPECT_EQ(again.driverVersion, "v; 9");
  // Whole arrays are compared, so bytes behind an end mark count too, which ByteList and WordList
  // would not show.
  EXPECT_EQ(again.available, original.available);
  EXPECT_EQ(again.lists, original.lists);
  EXPECT_EQ(again.defaultsFile, "d.ini");
  EXPECT_EQ(again.calibrationMilliseconds, 7);
  // Stops the test on a wrong count, since at() throws for a name that is absent.
  ASSERT_EQ(again.faults.size(), 2u);
  EXPECT_EQ(again.faults.at("SKVOpen").times, 2);
  EXPECT_EQ(again.faults.at("SKVOpen").after, 3);
  EXPECT_EQ(again.faults.at("SKVClose").result, -4);
  // Covers what the text carries but the lines above do not compare, such as the result of the
  // SKVOpen fault.
  EXPECT_EQ(skvread::FormatTerminal(again), skvread::FormatTerminal(original));
}

}  // namespace
}  // namespace skvread_test
