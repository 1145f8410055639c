/*
 * Checks how DiscoverCapabilities turns a driver's answer into the tables of a Capabilities
 * object. Each table case changes the records of a fake driver, runs the discovery once and
 * inspects the result. In the driver's byte lists 0xFF ends a list, and a list without it is as
 * long as its 24 slots, of which output formats use at most 15. The remaining tests cover failed
 * calls, which must leave the object unchanged, and the list builders and the counter called
 * directly.
 */
#include "settings/capabilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/capabilities_equal.h"
#include "tests/support/fake_driver.h"

namespace settings {
namespace {

using test_support::FakeDriver;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fills the whole list with end marks first, so the values are followed by one unless they take
// every slot. There may be at most kValueListSlots values, since the copy does not check. Taking
// the array by reference lets sizeof see its full size.
void SetList(uint8_t (&list)[kValueListSlots], std::vector<uint8_t> values) {
  std::memset(list, 0xFF, sizeof list);
  std::copy(values.begin(), values.end(), list);
}

// Returns n consecutive byte values: Iota(24, 1) is 1 to 24. The cast wraps after 255.
std::vector<uint8_t> Iota(int n, uint8_t first = 0) {
  std::vector<uint8_t> v(n);
  for (int i = 0; i < n; ++i) {
    v[i] = static_cast<uint8_t>(first + i);
  }
  return v;
}

// One scenario: arrange changes the fake driver before the discovery, and check looks at the
// tables after it. What arrange leaves alone keeps the values the fake driver starts with.
struct DiscoveryCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique.
  const char* name;
  std::function<void(FakeDriver&)> arrange;
  std::function<void(const Capabilities&)> check;
};

// GoogleTest finds this by argument lookup and prints the name; otherwise it would print the bytes
// of the struct.
void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.name; }

const DiscoveryCase kDiscoveryCases[] = {
    {"OutputFormatsStartingWithEndMarkOfferNothing",
     [](FakeDriver& d) {
       // The end mark comes first, so the list is empty and the 1, 2, 3 behind it must not count.
       SetList(d.lists.symbologies[0].outputFormats, {0xFF, 1, 2, 3});
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.outputFormatOffered[0], 0);
       EXPECT_EQ(c.outputFormatCount[0], 0);
       // An empty list does not clear the row: its initial codes stay.
       EXPECT_EQ(c.outputFormatCodes[0], initialOutputFormatCodes[0]);
       for (std::u16string_view label : c.outputFormatLabels[0]) {
         EXPECT_TRUE(label.empty());
       }
     }},
    {"FullModeListWithoutEndMarkCounts24",
     [](FakeDriver& d) { SetList(d.lists.symbologies[5].checkCharModes, Iota(24, 1)); },
     [](const Capabilities& c) {
       EXPECT_EQ(c.checkCharModeOffered[5], 1);
       EXPECT_EQ(c.checkCharModeCount[5], 24);
       EXPECT_THAT(c.checkCharModeList[5], ElementsAreArray(Iota(24, 1)));
       // All 24 slots are in use with no end mark left, so only the size of the list stops the
       // reading.
       for (int i = 0; i < 24; ++i) {
         EXPECT_EQ(c.checkCharModeCodes[5][i], i + 1);
       }
       // The neighbours keep their own lists.
       EXPECT_EQ(c.checkCharModeCount[6], 2);
       EXPECT_EQ(c.checkCharModeCodes[6][2], 0);
     }},
    {"ModeListCopiedWithEndMarkAndCodesBeyondCountStayZero",
     [](FakeDriver& d) {
       // Two values, then end marks from slot 2 on.
       SetList(d.lists.symbologies[10].checkCharModes, {3, 1});
       d.lists.symbologies[10].checkCharModes[5] = 7;  // after the end mark: copied, not used
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.checkCharModeCount[10], 2);
       // checkCharModeList is a raw copy, end mark and later bytes included, while
       // checkCharModeCodes holds just the two counted codes. The 7 in slot 5 shows in the first
       // and not in the second.
       EXPECT_EQ(c.checkCharModeList[10][2], 0xFF);
       EXPECT_EQ(c.checkCharModeList[10][5], 7);
       EXPECT_THAT(c.checkCharModeCodes[10], ElementsAre(3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
     }},
    {"CheckCharOutputNeedsTwoEntries",
     [](FakeDriver& d) {
       // One entry leaves nothing to choose, so the control is offered from two entries up: {1}
       // and the empty list say no, {0, 1} and the full list say yes.
       SetList(d.lists.symbologies[0].checkCharOutputs, {1});
       SetList(d.lists.symbologies[1].checkCharOutputs, {0, 1});
       SetList(d.lists.symbologies[2].checkCharOutputs, {});
       SetList(d.lists.symbologies[3].checkCharOutputs, Iota(24));
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.checkCharOutputOffered[0], 0);
       EXPECT_EQ(c.checkCharOutputOffered[1], 1);
       EXPECT_EQ(c.checkCharOutputOffered[2], 0);
       EXPECT_EQ(c.checkCharOutputOffered[3], 1);
     }},
    {"Limit255HidesOnlyItsOwnControl",
     [](FakeDriver& d) {
       // Symbology 4 has no settable minimum and symbology 5 no settable maximum; the other limit
       // of each is an ordinary number and must stay settable.
       d.available.symbologies[4].minLength = 255;
       d.available.symbologies[4].maxLength = 30;
       d.available.symbologies[5].minLength = 3;
       d.available.symbologies[5].maxLength = 255;
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.minLengthSettable[4], 0);
       EXPECT_EQ(c.maxLengthSettable[4], 1);
       EXPECT_EQ(c.minLengthSettable[5], 1);
       EXPECT_EQ(c.maxLengthSettable[5], 0);
       // The bounds keep the raw 255, so the settable flags have to be asked before a bound is
       // used as a length.
       EXPECT_EQ(c.lengthLowerBound[4], 255);
       EXPECT_EQ(c.lengthUpperBound[5], 255);
       EXPECT_EQ(c.minLengthSettable[6], 1);
       EXPECT_EQ(c.maxLengthSettable[6], 1);
     }},
    {"SymbologiesThreeFifteenSixteenBorrowLimits",
     [](FakeDriver& d) {
       // Symbology 3 takes its limits from 2, 15 from 12, and 16 from 14. The borrowers' own
       // records hold 99, 98 and 97, which must not turn up in the tables.
       d.available.symbologies[2] = {0, 11, 21, 0, 0, 0};
       d.available.symbologies[3] = {0, 99, 99, 0, 0, 0};
       d.available.symbologies[12] = {0, 12, 22, 0, 0, 0};
       d.available.symbologies[15] = {0, 98, 98, 0, 0, 0};
       d.available.symbologies[14] = {0, 13, 23, 0, 0, 0};
       d.available.symbologies[16] = {0, 97, 97, 0, 0, 0};
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.lengthLowerBound[3], 11);
       EXPECT_EQ(c.lengthUpperBound[3], 21);
       EXPECT_EQ(c.lengthLowerBound[15], 12);
       EXPECT_EQ(c.lengthUpperBound[15], 22);
       EXPECT_EQ(c.lengthLowerBound[16], 13);
       EXPECT_EQ(c.lengthUpperBound[16], 23);
       // The lenders keep their own limits.
       EXPECT_EQ(c.lengthLowerBound[2], 11);
       EXPECT_EQ(c.lengthLowerBound[14], 13);
     }},
    {"Code128LabelsByCodeUnknownCodeStaysEmpty",
     [](FakeDriver& d) {
       // For Code 128 the label is chosen by the code itself, so the order of this list does not
       // matter to it.
       SetList(d.lists.symbologies[kCode128].outputFormats, {34, 1, 0, 192});
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.outputFormatCount[kCode128], 4);
       EXPECT_THAT(std::vector<int32_t>(c.outputFormatCodes[kCode128].begin(),
                                        c.outputFormatCodes[kCode128].begin() + 4),
                   ElementsAre(34, 1, 0, 192));
       EXPECT_EQ(c.outputFormatLabels[kCode128][0], u"E128 ﾊﾞｲﾅﾘ");
       // Code 1 has no label, yet it keeps its slot and is part of the count of 4.
       EXPECT_TRUE(c.outputFormatLabels[kCode128][1].empty());
       EXPECT_EQ(c.outputFormatLabels[kCode128][2], u"C128 ASCII + E128 ASCII");
       EXPECT_EQ(c.outputFormatLabels[kCode128][3], u"C128 FNC2,4 + E128 FNC2,4");
       EXPECT_TRUE(c.outputFormatLabels[kCode128][4].empty());
     }},
    {"OtherSymbologiesLabelByPositionWhateverTheCode",
     [](FakeDriver& d) {
       // Here the label follows the slot, not the code: 14 in slot 0 gets the first label of row
       // 3, and 9 in slot 3 gets none because the row has only three.
       SetList(d.lists.symbologies[3].outputFormats, {14, 0, 1, 9});
       SetList(d.lists.symbologies[6].outputFormats, {0});
     },
     [](const Capabilities& c) {
       EXPECT_THAT(
           std::vector<int32_t>(c.outputFormatCodes[3].begin(), c.outputFormatCodes[3].begin() + 4),
           ElementsAre(14, 0, 1, 9));
       EXPECT_EQ(c.outputFormatLabels[3][0], u"通常出力");
       EXPECT_EQ(c.outputFormatLabels[3][1], u"UPC-A 先頭の0出力なし");
       EXPECT_EQ(c.outputFormatLabels[3][2], u"EAN/JAN/UPC-A GTINﾌｫｰﾏｯﾄ出力");
       EXPECT_TRUE(c.outputFormatLabels[3][3].empty());  // beyond the row's labels
       // A format without a label is still offered, as offering depends on the count alone.
       EXPECT_EQ(c.outputFormatOffered[6], 1);
       EXPECT_TRUE(c.outputFormatLabels[6][0].empty());  // a row without labels
     }},
    {"SingleBytesZeroMeanNoRule",
     [](FakeDriver& d) { d.available.symbologies[31] = {0, 9, 0, 9, 0, 9}; },
     [](const Capabilities& c) {
       // Zeros in the single-length bytes must leave each entry of the table at zero.
       for (int j = 0; j < kSymbologyCount; ++j) {
         EXPECT_EQ(c.singleLengthLowerBound[j], 0) << j;
       }
       // The mask holds just the symbology's own bit, 0x80 being bit 7. With a single-length bound
       // of zero, the range starts at the ordinary lower bound.
       EXPECT_EQ(LengthRange(c, 0x1, 0).lower, c.lengthLowerBound[0]);
       EXPECT_EQ(LengthRange(c, 0x2, 1).lower, c.lengthLowerBound[1]);
       EXPECT_EQ(LengthRange(c, 0x80, 7).lower, c.lengthLowerBound[7]);
     }},
    {"SingleBytesGoToCode39Nw7AndItf",
     [](FakeDriver& d) {
       // The bytes at offsets 0, 2 and 4 of this record go to symbologies 7, 1 and 0. The 90, 91
       // and 92 between them are there to show up if a wrong byte is taken.
       d.available.symbologies[31] = {7, 90, 5, 91, 3, 92};  // bytes 190..195
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.singleLengthLowerBound[0], 3);
       EXPECT_EQ(c.singleLengthLowerBound[1], 5);
       EXPECT_EQ(c.singleLengthLowerBound[7], 7);
       for (int j : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
         EXPECT_EQ(c.singleLengthLowerBound[j], 0) << j;
       }
     }},
    {"MoreThanFifteenOutputFormatsKeepTheFirstFifteen",
     [](FakeDriver& d) {
       // 24 codes, 100 to 123, for a row of 15 slots: 100 to 114 are kept.
       SetList(d.lists.symbologies[0].outputFormats, Iota(24, 100));
       // Rows 1 and 10 get empty lists, so they keep their initial codes and anything written past
       // the row before them would show.
       SetList(d.lists.symbologies[1].outputFormats, {});
       SetList(d.lists.symbologies[kCode128].outputFormats, Iota(24));
       SetList(d.lists.symbologies[10].outputFormats, {});
     },
     [](const Capabilities& c) {
       EXPECT_EQ(c.outputFormatOffered[0], 1);
       EXPECT_EQ(c.outputFormatCount[0], 15);
       for (int i = 0; i < kOutputFormatSlots; ++i) {
         EXPECT_EQ(c.outputFormatCodes[0][i], 100 + i);
       }
       // Labels by position again: slot 3 holds code 103 and gets the row's fourth and last label.
       EXPECT_EQ(c.outputFormatLabels[0][3], u"FullASCII,Start/Stopｺｰﾄﾞ無し");
       EXPECT_TRUE(c.outputFormatLabels[0][4].empty());
       // The next rows are untouched by the long lists before them.
       EXPECT_EQ(c.outputFormatCodes[1], initialOutputFormatCodes[1]);
       for (std::u16string_view label : c.outputFormatLabels[1]) {
         EXPECT_TRUE(label.empty());
       }
       EXPECT_EQ(c.outputFormatCount[kCode128], 15);
       // In this list each code equals its slot, so code 2 in slot 2 gets the label that belongs
       // to code 2.
       EXPECT_EQ(c.outputFormatLabels[kCode128][2], u"E128 ASCII");
       EXPECT_EQ(c.outputFormatLabels[kCode128][10], u"E128 GS出力");
       EXPECT_TRUE(c.outputFormatLabels[kCode128][14].empty());  // code 14 has no label
       EXPECT_EQ(c.outputFormatCodes[10], initialOutputFormatCodes[10]);
       for (std::u16string_view label : c.outputFormatLabels[10]) {
         EXPECT_TRUE(label.empty());
       }
     }},
    {"ZeroFilledListsHaveNoEndMarks",
     [](FakeDriver& d) { std::memset(&d.lists, 0, sizeof d.lists); },
     [](const Capabilities& c) {
       for (int j = 0; j < kSymbologyCount; ++j) {
         SCOPED_TRACE(j);
         // Zero is an ordinary code, not an end mark, so both counts run to their limits of 15 and
         // 24.
         EXPECT_EQ(c.outputFormatCount[j], 15);
         EXPECT_EQ(c.checkCharModeCount[j], 24);
         EXPECT_EQ(c.checkCharOutputOffered[j], 1);
         for (int i = 0; i < kOutputFormatSlots; ++i) {
           EXPECT_EQ(c.outputFormatCodes[j][i], 0);
           // With every code zero, Code 128 repeats the label of code 0 in each slot, while the
           // other rows run through their catalogue by position.
           EXPECT_EQ(c.outputFormatLabels[j][i],
                     j == kCode128 ? u"C128 ASCII + E128 ASCII" : outputFormatLabelCatalogue[j][i]);
         }
       }
     }},
    {"EverythingEmpty",
     [](FakeDriver& d) {
       // Each list starts with an end mark and each limit is 255, so nothing may be offered or
       // settable.
       std::memset(&d.lists, 0xFF, sizeof d.lists);
       std::memset(&d.available, 0xFF, sizeof d.available);
     },
     [](const Capabilities& c) {
       for (int j = 0; j < kSymbologyCount; ++j) {
         SCOPED_TRACE(j);
         EXPECT_EQ(c.minLengthSettable[j], 0);
         EXPECT_EQ(c.maxLengthSettable[j], 0);
         EXPECT_EQ(c.outputFormatOffered[j], 0);
         EXPECT_EQ(c.checkCharModeOffered[j], 0);
         EXPECT_EQ(c.checkCharOutputOffered[j], 0);
         EXPECT_EQ(c.outputFormatCount[j], 0);
         EXPECT_EQ(c.checkCharModeCount[j], 0);
       }
       // For the single-length bytes only zero means no rule; 255 is passed on as it is.
       EXPECT_EQ(c.singleLengthLowerBound[0], 255);
     }},
};

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

// Runs the steps shared by all cases, and the case's own check last, so a case only has to look at
// what it changed.
TEST_P(Discovery, BuildsTheTables) {
  FakeDriver driver;
  GetParam().arrange(driver);
  Capabilities caps;
  ASSERT_TRUE(DiscoverCapabilities(driver, caps));
  // Exactly one driver call is allowed. It is an ASSERT because the next line reads the first
  // recorded call.
  ASSERT_THAT(driver.ops(), ElementsAre("SKVGetAvailableOptions"));
  EXPECT_EQ(driver.calls()[0].value, 0U);
  // The driver's record is kept byte for byte beside the tables derived from it.
  EXPECT_EQ(std::memcmp(&caps.available, &driver.available, sizeof caps.available), 0);
  // The driver fills the lists up to the caller's reserve.
  EXPECT_EQ(std::memcmp(&caps.lists, &driver.lists, offsetof(AvailableValueLists, reserved)), 0);
  GetParam().check(caps);
}

// Names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Cases, Discovery, ::testing::ValuesIn(kDiscoveryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A driver that scribbles over the records and then reports failure.
class ScribblingFailingDriver : public FakeDriver {
 public:
  int32_t SKVGetAvailableOptions(AvailableOptions& available, AvailableValueLists& lists,
                                 uint32_t) override {
    // 0x5A is neither zero nor the end mark, so bytes written by the failed call would differ from
    // both an untouched and a filled object.
    std::memset(&available, 0x5A, sizeof available);
    std::memset(&lists, 0x5A, sizeof lists);
    return -1;
  }
};

// A failed discovery must leave the caller's object as it was, whether it is new or filled by an
// earlier success. That rules out letting the driver write straight into it.
TEST(DiscoveryFailure, TouchesNoTable) {
  Capabilities fresh;
  Capabilities used;
  {
    FakeDriver first;
    ASSERT_TRUE(DiscoverCapabilities(first, used));
  }
  for (Capabilities* caps : {&fresh, &used}) {
    // A full copy, taken before either failing driver has run, to compare with after each.
    const Capabilities before = *caps;
    FakeDriver scripted;
    // This driver only reports the failure; the next one also overwrites the records it was given.
    scripted.Script("SKVGetAvailableOptions", {-1});
    EXPECT_FALSE(DiscoverCapabilities(scripted, *caps));
    EXPECT_TRUE(test_support::SameCapabilities(*caps, before));

    ScribblingFailingDriver scribbler;
    EXPECT_FALSE(DiscoverCapabilities(scribbler, *caps));
    EXPECT_TRUE(test_support::SameCapabilities(*caps, before));
  }
  // After two failures the new object still holds the initial tables it was constructed with.
  EXPECT_EQ(fresh.lengthLowerBound, initialLengthLowerBound);
  EXPECT_EQ(fresh.outputFormatCodes, initialOutputFormatCodes);
}

TEST(DiscoveryFailure, EverySuccessCodeOfOtherOperationsIsAFailureHere) {
  // A positive 1 and the two named results must each make the discovery return false.
  for (int32_t result : {kLoadedDefaults, kLearningModeUnsupported, 1}) {
    FakeDriver driver;
    driver.Script("SKVGetAvailableOptions", {result});
    Capabilities caps;
    EXPECT_FALSE(DiscoverCapabilities(driver, caps)) << result;
  }
}

// Calls the builders without a driver, on a new Capabilities object, to check where they stop
// reading and writing.
TEST(BuildLists, CalledDirectlyStopAtEndMarkAndAtTheirSize) {
  Capabilities caps;
  // The 7s behind the end mark would appear in the codes if a builder read on.
  const uint8_t shortList[kValueListSlots] = {5, 6, 0xFF, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                              7, 7, 7,    7, 7, 7, 7, 7, 7, 7, 7, 7};
  BuildOutputFormatList(caps, 2, shortList);
  EXPECT_THAT(caps.outputFormatCodes[2], ElementsAre(5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  // The label goes by position here too: code 6 in slot 1 gets the row's second label.
  EXPECT_EQ(caps.outputFormatLabels[2][1], u"UPC-A 先頭の0出力なし");
  EXPECT_TRUE(caps.outputFormatLabels[2][2].empty());
  BuildCheckCharModeList(caps, 16, shortList);
  EXPECT_EQ(caps.checkCharModeCodes[16][1], 6);
  EXPECT_EQ(caps.checkCharModeCodes[16][3], 0);

  // No end mark at all, so the builders have to stop by themselves: the one for output formats
  // after 15 of the 24 bytes, the one for modes after all 24.
  uint8_t full[kValueListSlots];
  std::memset(full, 9, sizeof full);
  BuildOutputFormatList(caps, 16, full);  // the last row: nothing past it to hit
  EXPECT_THAT(caps.outputFormatCodes[16], ::testing::Each(9));
  BuildCheckCharModeList(caps, 16, full);
  EXPECT_THAT(caps.checkCharModeCodes[16], ::testing::Each(9));
}

// The size comes from the list itself, so a list without an end mark counts to its end and an
// empty one gives 0. Only 0xFF ends the count: {0, 0, 0, 0} gives 4, and {254, 0xFF, 0xFF} gives
// 1.
TEST(ByteListCount, CountsUpToTheFirstEndMark) {
  struct Case {
    std::vector<uint8_t> list;
    int count;
  };
  const Case cases[] = {{{}, 0},           {{0xFF}, 0},       {{0xFF, 1}, 0},
                        {{1, 2, 0xFF}, 2}, {{0, 0, 0, 0}, 4}, {{254, 0xFF, 0xFF}, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ByteListCount(c.list), c.count);
  }
}

}  // namespace
}  // namespace settings
