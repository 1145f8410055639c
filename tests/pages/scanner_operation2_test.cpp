// The Scanner operation 2 page on the real runtime: the gain list sized by the driver, the
// decoder-learning list, the line shown when neither is, and what leaving the page stores.

#include "pages/scanner_operation2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resources.h"
#include "tests/pages/behaviour_harness.h"

namespace {

using namespace resources::scanner_operation2;

using test_support::BehaviourHarness;
using test_support::SetList;
using test_support::Step;

// Each case prepares the driver's lists and stored values, checks both lists and the notice,
// optionally picks a gain, then leaves the page and checks what was stored. The number of gain
// rows comes from counting the driver's entries, but labels and stored codes come from the page's
// own table, so the driver's values are not used as codes. A list that is not offered is hidden
// and stays empty. A setting without a selection keeps its stored value.
constexpr int kTemplate = resources::kScannerOperation2Template;

// Rows 0 to 3 correspond to stored values 0 to 3, while the last row corresponds to 128, so
// position and value differ there.
const std::vector<std::u16string> kGainModes = {u"ｹﾞｲﾝ ﾓｰﾄﾞ0", u"ｹﾞｲﾝ ﾓｰﾄﾞ1", u"ｹﾞｲﾝ ﾓｰﾄﾞ2",
                                                u"ｹﾞｲﾝ ﾓｰﾄﾞ3", u"ｹﾞｲﾝ ｵｰﾄ"};
const std::vector<std::u16string> kLearningModes = {u"ﾃﾞｺｰﾀﾞ学習機能 ｵﾌ", u"ﾃﾞｺｰﾀﾞ学習機能 ｵﾝ"};

// Expected labels when the driver offers n gains: 2 gives the first two. The count must not exceed
// the five labels, or the end iterator would run past the vector.
std::vector<std::u16string> FirstGainModes(size_t n) {
  return {kGainModes.begin(), kGainModes.begin() + static_cast<std::ptrdiff_t>(n)};
}

// What one list shows.
struct Shown {
  bool visible;
  // Empty for a hidden list, since this page does not fill a list it hides.
  std::vector<std::u16string> items;
  // A position in the list, or -1 when nothing is selected.
  int selection;
};

// The choice is a row position, while the two stored members are setting values; the auto gain
// shows that these are different things.
struct Case {
  const char* name;
  void (*prepare)(BehaviourHarness&);  // the driver's lists and the stored values
  Shown gain;
  Shown learning;
  // True just when both lists are hidden; one visible list is enough to suppress the text.
  bool notice;
  int chooseGain;  // -1 for no choice
  uint8_t gainStored;
  uint32_t learningStored;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ScannerOperation2 : public ::testing::TestWithParam<Case> {};

TEST_P(ScannerOperation2, ShowsWhatTheDriverOffersAndStoresTheChoice) {
  const Case& c = GetParam();
  BehaviourHarness h;
  // No values are preset here, so a case that leaves something alone relies on the harness
  // defaults: both lists offered in full and both settings 0.
  c.prepare(h);
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    // Pairs each control with its expectation so that one loop checks both; the pointers refer to
    // the test parameter, which outlives the steps.
    const std::pair<int, const Shown*> lists[] = {{kGainList, &c.gain},
                                                  {kLearningList, &c.learning}};
    for (const auto& [id, want] : lists) {
      const ui::ControlState list = h.Control(id);
      EXPECT_EQ(list.visible, want->visible) << id;
      EXPECT_EQ(list.items, want->items) << id;
      EXPECT_EQ(list.selection, want->selection) << id;
    }
    // Nothing moves: a hidden gain list leaves the top row empty.
    EXPECT_EQ(h.Control(kGainList).rect.y, 6);
    // The learning list stays in the second row even when the gain list above it is hidden.
    EXPECT_EQ(h.Control(kLearningList).rect.y, 18);
    EXPECT_EQ(h.Control(kNothingToSetText).visible, c.notice);
    EXPECT_EQ(h.Control(kNothingToSetText).text, u"設定可能なパラメータはありません");
  });
  // When no row is chosen, the test checks that merely visiting the page leaves the stored gain as
  // it was.
  if (c.chooseGain >= 0) {
    steps.push_back(test_support::Select(kGainList, c.chooseGain));
  }
  // The settings are compared after this step because leaving is what stores the selections.
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.settings.options.gainMode, c.gainStored);
    EXPECT_EQ(h.settings.options.decoderLearning, c.learningStored);
  });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperation2Page(h.session), steps);
}

// These rows copy kGainModes and kLearningModes during initialisation, so both must be defined
// above this table.
const Case kCases[] = {
    {.name = "EverythingGainAutoLearningOn",
     .prepare =
         [](BehaviourHarness& h) {
           // A stored 128 selects row 4, not row 128; choosing row 2 then replaces it with 2.
           h.settings.options.gainMode = 128;
           h.settings.options.decoderLearning = 1;
         },
     .gain = {true, kGainModes, 4},
     .learning = {true, kLearningModes, 1},
     .notice = false,
     .chooseGain = 2,
     .gainStored = 2,
     .learningStored = 1},
    {.name = "NothingOffered",
     .prepare =
         [](BehaviourHarness& h) {
           // Both lists are hidden and unselected, so the stored 3 and 1 must survive without any
           // control holding them.
           SetList(h.driver.lists.gainMode, {});
           SetList(h.driver.lists.decoderLearning, {});
           h.settings.options.gainMode = 3;
           h.settings.options.decoderLearning = 1;
         },
     .gain = {false, {}, -1},
     .learning = {false, {}, -1},
     .notice = true,
     .chooseGain = -1,
     .gainStored = 3,
     .learningStored = 1},
    {.name = "OnlyTheGainHidden",
     .prepare = [](BehaviourHarness& h) { SetList(h.driver.lists.gainMode, {}); },
     .gain = {false, {}, -1},
     .learning = {true, kLearningModes, 0},
     .notice = false,
     .chooseGain = -1,
     .gainStored = 0,
     .learningStored = 0},
    {.name = "OnlyTheLearningHidden",
     .prepare = [](BehaviourHarness& h) { SetList(h.driver.lists.decoderLearning, {}); },
     .gain = {true, kGainModes, 0},
     .learning = {false, {}, -1},
     .notice = false,
     .chooseGain = 1,
     .gainStored = 1,
     .learningStored = 0},
    {.name = "TwoGainModesAutoHasNoChoice",
     .prepare =
         [](BehaviourHarness& h) {
           // Two offered gains leave no row for 128, so nothing is selected and the value is kept
           // rather than reset to 0.
           SetList(h.driver.lists.gainMode, {0, 1});
           h.settings.options.gainMode = 128;
         },
     .gain = {true, FirstGainModes(2), -1},
     .learning = {true, kLearningModes, 0},
     .notice = false,
     .chooseGain = -1,
     .gainStored = 128,
     .learningStored = 0},
    {.name = "DriverValuesAreNotSettingCodes",
     .prepare =
         [](BehaviourHarness& h) {
           // Only the number of entries counts here. The second entry is 128, yet row 1 carries
           // the second label and stores 1.
           SetList(h.driver.lists.gainMode, {0, 128});
         },
     .gain = {true, FirstGainModes(2), 0},
     .learning = {true, kLearningModes, 0},
     .notice = false,
     .chooseGain = 1,
     .gainStored = 1,
     .learningStored = 0},
    {.name = "EmptyFirstGainEntryHidesTheList",
     .prepare =
         [](BehaviourHarness& h) {
           // The count ends at the first 0xFF, so it is zero here although three values follow.
           // With learning emptied too, the notice appears.
           SetList(h.driver.lists.gainMode, {0xFF, 1, 2, 3});
           SetList(h.driver.lists.decoderLearning, {});
         },
     .gain = {false, {}, -1},
     .learning = {false, {}, -1},
     .notice = true,
     .chooseGain = -1,
     .gainStored = 0,
     .learningStored = 0},
    {.name = "GainWithoutEndMarkListsEightTheLastThreeStoreZero",
     .prepare =
         [](BehaviourHarness& h) {
           // All eight places are filled, so the count runs to eight while the table has five
           // labels. The three extra rows are blank, and choosing row 7 stores 0.
           SetList(h.driver.lists.gainMode, {0, 1, 2, 3, 128, 5, 6, 7});
           h.settings.options.gainMode = 3;
         },
     .gain = {true,
              {kGainModes[0], kGainModes[1], kGainModes[2], kGainModes[3], kGainModes[4], u"", u"",
               u""},
              3},
     .learning = {true, kLearningModes, 0},
     .notice = false,
     .chooseGain = 7,
     .gainStored = 0,
     .learningStored = 0},
    // A stored gain that matches no table value selects nothing, although the eight listed
    // choices reach past the five compared, and a visit keeps it.
    {.name = "GainWithoutEndMarkUnknownValueIsKept",
     .prepare =
         [](BehaviourHarness& h) {
           // The stored 7 is compared with the table's values, not used as a row number, so it
           // selects nothing even though a row 7 exists.
           SetList(h.driver.lists.gainMode, {0, 1, 2, 3, 128, 5, 6, 7});
           h.settings.options.gainMode = 7;
         },
     .gain = {true,
              {kGainModes[0], kGainModes[1], kGainModes[2], kGainModes[3], kGainModes[4], u"", u"",
               u""},
              -1},
     .learning = {true, kLearningModes, 0},
     .notice = false,
     .chooseGain = -1,
     .gainStored = 7,
     .learningStored = 0},
    {.name = "LearningOfferedByItsLastEntry",
     .prepare =
         [](BehaviourHarness& h) {
           // The search for a learning entry goes past seven empty marks to the last place, unlike
           // the gain count, which stops at the first.
           SetList(h.driver.lists.decoderLearning, {-1, -1, -1, -1, -1, -1, -1, 1});
           h.settings.options.decoderLearning = 7;  // no choice: kept
         },
     .gain = {true, kGainModes, 0},
     .learning = {true, kLearningModes, -1},
     .notice = false,
     .chooseGain = -1,
     .gainStored = 0,
     .learningStored = 7},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScannerOperation2, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table can choose only a gain, so storing a learning choice is covered here.
TEST(ScannerOperation2Page, ChoosingLearningOnStoresOne) {
  BehaviourHarness h;
  std::vector<Step> steps;
  steps.push_back(test_support::Select(kLearningList, 1));
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.settings.options.decoderLearning, 1u); });
  // Returning makes the page select from the stored value, which completes the round trip from row
  // 1 to setting 1 and back to row 1.
  steps.push_back(test_support::Tab(0));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.Control(kLearningList).selection, 1); });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperation2Page(h.session), steps);
}

}  // namespace
