/*
 * Checks the lookup side of the settings code: which length limits apply to a symbology, which
 * label a driver code gets, and how the fixed-size choice tables are built. The length test first
 * discovers capabilities from a fake driver, since LengthRange combines those with the mask of
 * enabled symbologies. The label tests need no driver and run codes through tables of cases,
 * including codes that have no label. The last tests pin the capacity limits of labels and tables
 * and the exceptions thrown beyond them.
 */
#include "settings/catalogue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/capabilities.h"
#include "settings/choice_table.h"
#include "tests/support/fake_driver.h"

namespace settings {
namespace {

// The relaxed lower limit holds when the enabled mask equals exactly 1 << id. Comparing just the
// bits of known symbologies would break the rows with bit 17 or bit 31 set, where Code39 must fall
// back from 1 to 2.
TEST(LengthRange, SingleSymbologyRuleNeedsTheWholeMaskToBeTheIdsBit) {
  // The fake terminal: Code39 and NW-7 alone may go down to 1, ITF alone to 2.
  test_support::FakeDriver driver;
  Capabilities caps;
  ASSERT_TRUE(DiscoverCapabilities(driver, caps));
  struct Case {
    const char* name;
    uint32_t enabled;
    int id;
    int32_t lower;
    int32_t upper;
  };
  // ITF has id 7, so its mask alone is 0x80 and the lower limit is 2; adding Code39 gives 0x81 and
  // the limit rises to 4. The upper limit of an id is the same in all its rows, so the mask moves
  // the lower one alone.
  const Case cases[] = {
      {"Code39 alone", 0x00001, 0, 1, 52},
      {"Code39 with NW-7", 0x00003, 0, 2, 52},
      {"Code39 with a bit above 16", 0x00001 | (1U << 17), 0, 2, 52},
      {"Code39 with bit 31", 0x80000001U, 0, 2, 52},
      {"nothing enabled", 0, 0, 2, 52},
      {"NW-7 alone", 0x00002, 1, 1, 63},
      {"NW-7 while only Code39 is on", 0x00001, 1, 2, 63},
      {"ITF alone", 0x00080, 7, 2, 94},
      {"ITF with Code39", 0x00081, 7, 4, 94},
      {"Code128 alone has no rule", 0x00200, 9, 1, 98},
      {"WPC alone has no rule", 0x00008, 3, 10, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LengthLimits range = LengthRange(caps, c.enabled, c.id);
    EXPECT_EQ(range.lower, c.lower);
    EXPECT_EQ(range.upper, c.upper);
  }
}

TEST(Catalogue, Code128FormatLabelByCode) {
  struct Case {
    int32_t code;
    std::u16string_view label;
  };
  // Unknown codes give an empty label. The row 256 + 34 guards against cutting the code to one
  // byte: 290 would then become 34 and wrongly find a label.
  const Case cases[] = {
      {34, u"E128 ﾊﾞｲﾅﾘ"},
      {0, u"C128 ASCII + E128 ASCII"},
      {32, u"C128 ASCII + E128 ﾊﾞｲﾅﾘ"},
      {16, u"C128 ﾊﾞｲﾅﾘ + E128 ASCII"},
      {192, u"C128 FNC2,4 + E128 FNC2,4"},
      {1, u""},
      {14, u""},
      {-1, u""},
      {256 + 34, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code128FormatLabel(c.code), c.label) << c.code;
  }
}

TEST(Catalogue, CheckCharModeLabels) {
  struct Case {
    int id;
    int32_t code;
    std::u16string label;
  };
  const Case cases[] = {
      {kMsi, 3, u"ﾁｪｯｸｷｬﾗｸﾀ有り2桁(mod10 mod10)"},
      {kMsi, 1, u"ﾁｪｯｸｷｬﾗｸﾀ有り1桁(mod10)"},
      {kIata, 2, u"ﾁｪｯｸｷｬﾗｸﾀ有り(ｸｰﾎﾟﾝNo＋ﾃﾞｰﾀ計算)"},
      {kIata, 4, u"ﾁｪｯｸｷｬﾗｸﾀ有り1桁(mod10)"},
      {0, 0, u"ﾁｪｯｸｷｬﾗｸﾀ無し"},
      {16, 1, u"ﾁｪｯｸｷｬﾗｸﾀ有り"},
      // Codes without a label: the number itself.
      {0, 3, u"3"},
      {kMsi, 4, u"4"},
      {kIata, 5, u"5"},
      {9, 16, u"16"},
      {9, 17, u"17"},  // beyond the 17 slots
      {kMsi, 255, u"255"},
      {0, -1, u"-1"},
  };
  // A code without a label comes back as its decimal text, so the caller has something to show
  // even for -1 or a code past the end of the table.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckCharModeLabel(c.id, c.code), c.label) << c.id << " code " << c.code;
  }
}

TEST(Catalogue, CheckCharLabelTableBySymbology) {
  for (int id = 0; id < kSymbologyCount; ++id) {
    // Addresses are compared, not contents, so a copy of the right table would not pass.
    const ChoiceTable* expected = id == kMsi    ? &msiCheckCharLabels
                                  : id == kIata ? &iataCheckCharLabels
                                                : &checkCharLabels;
    EXPECT_EQ(&checkCharLabelTable(id), expected) << id;
  }
}

TEST(ChoiceTables, LabelsTakeAtMost31Units) {
  const std::u16string fits(31, u'ｱ');
  // A label holds 31 units plus the terminator at index 31, so the 32-unit string below has no
  // room left for its NUL and must throw.
  const ChoiceLabel label = MakeChoiceLabel(fits);
  EXPECT_EQ(label.view(), fits);
  EXPECT_EQ(label.text[31], u'\0');
  EXPECT_THROW(MakeChoiceLabel(std::u16string(32, u'ｱ')), std::length_error);
  // The explicit length 3 keeps the embedded NUL in the view; built from the bare literal, it
  // would stop after "a" and be a valid label.
  EXPECT_THROW(MakeChoiceLabel(std::u16string_view(u"a\0b", 3)), std::invalid_argument);
}

TEST(ChoiceTables, BuilderFillsSlotsInOrderAndZeroesTheRest) {
  const ChoiceTable table = MakeChoiceTable({{u"a", 7}, {u"bc", -3}});
  EXPECT_EQ(table.labels[0].view(), u"a");
  EXPECT_EQ(table.labels[1].view(), u"bc");
  EXPECT_TRUE(table.labels[2].empty());
  EXPECT_EQ(table.values[0], 7);
  EXPECT_EQ(table.values[1], -3);
  EXPECT_EQ(table.values[2], 0);
  EXPECT_EQ(table.values[17], 0);
  // Index 17 can be read above and must be zero, yet a list of 18 choices, which would fill it, is
  // refused.
  EXPECT_THROW(MakeChoiceTable({{u"1", 1},
                                {u"2", 2},
                                {u"3", 3},
                                {u"4", 4},
                                {u"5", 5},
                                {u"6", 6},
                                {u"7", 7},
                                {u"8", 8},
                                {u"9", 9},
                                {u"10", 10},
                                {u"11", 11},
                                {u"12", 12},
                                {u"13", 13},
                                {u"14", 14},
                                {u"15", 15},
                                {u"16", 16},
                                {u"17", 17},
                                {u"18", 18}}),
               std::length_error);
}

}  // namespace
}  // namespace settings
