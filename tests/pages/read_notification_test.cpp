// The Read notification page on the real runtime: three lists always filled, hidden by their
// own tests of the driver's lists, and what leaving the page stores.

#include "pages/read_notification.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "tests/pages/behaviour_harness.h"

namespace {

using namespace resources::read_notification;

using test_support::BehaviourHarness;
using test_support::SetList;
using test_support::Step;

// Each case adjusts the driver's lists or the stored values, then checks all three controls on the
// first show. It may choose one entry, leaves the page to have the selections stored, and returns
// to check visibility again. What the driver offers decides whether a list is visible, while the
// stored value decides its selection, so hiding a list does not lose its setting. A stored value
// with no matching entry leaves nothing selected and survives the visit.
constexpr int kTemplate = resources::kReadNotificationTemplate;
// This order is shared by kItems and by the visible, selection and stored arrays of a case, so
// they must change together.
constexpr std::array kLists{kLedList, kBuzzerList, kVibratorList};  // top to bottom
// Position equals stored value in these lists: the third LED entry stands for 2, and off is 0 in
// all three.
const std::vector<std::u16string> kItems[] = {
    {u"LED ｵﾌ", u"LED ｵﾝ", u"LED ｵﾝ (ｴﾗｰ時除く)"},
    {u"ﾌﾞｻﾞｰ ｵﾌ", u"ﾌﾞｻﾞｰ ｵﾝ"},
    {u"ﾊﾞｲﾌﾞﾚｰﾀｰ ｵﾌ", u"ﾊﾞｲﾌﾞﾚｰﾀｰ ｵﾝ"},
};

// The prepare member is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct Case {
  const char* name;
  void (*prepare)(BehaviourHarness&);  // the driver's lists and the stored values
  std::array<bool, 3> visible;
  std::array<int, 3> selection;
  int chooseList;  // an ID, or 0 for no choice
  int choosePosition;
  std::array<uint32_t, 3> stored;  // led, buzzer, vibrator after leaving
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReadNotification : public ::testing::TestWithParam<Case> {};

TEST_P(ReadNotification, ShowsTheStoredChoicesAndStoresTheChosenOnes) {
  const Case& c = GetParam();
  BehaviourHarness h;
  // Common starting values of 1, 1 and 0, set before prepare runs so that a case can override just
  // the one it is about.
  h.settings.options.led = 1;
  h.settings.options.buzzer = 1;
  h.settings.options.vibrator = 0;
  c.prepare(h);
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    for (size_t k = 0; k < kLists.size(); ++k) {
      const ui::ControlState list = h.Control(kLists[k]);
      EXPECT_EQ(list.visible, c.visible[k]) << list.id;
      // Hidden or not, each list has its choices, its selection and its template place.
      EXPECT_EQ(list.items, kItems[k]) << list.id;
      // A selection of -1 means that none is made, as for a stored buzzer value of 5.
      EXPECT_EQ(list.selection, c.selection[k]) << list.id;
      EXPECT_EQ(list.rect.y, 6 + 12 * static_cast<int>(k)) << list.id;
    }
  });
  // Without a choice the case is a plain visit, which must hand back the values it was given.
  if (c.chooseList != 0) {
    steps.push_back(test_support::Select(c.chooseList, c.choosePosition));
  }
  // Leaving the page stores the selections, so the checks on the settings have to come after this
  // step.
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) {
    // These hold for hidden lists too: a vibrator value of 1 is still 1 after a visit in which its
    // list was not visible.
    EXPECT_EQ(h.settings.options.led, c.stored[0]);
    EXPECT_EQ(h.settings.options.buzzer, c.stored[1]);
    EXPECT_EQ(h.settings.options.vibrator, c.stored[2]);
  });
  // A hidden list is not shown again.
  steps.push_back(test_support::Tab(0));
  steps.push_back([&](ui::Runtime&) {
    for (size_t k = 0; k < kLists.size(); ++k) {
      EXPECT_EQ(h.Control(kLists[k]).visible, c.visible[k]) << kLists[k];
    }
  });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeReadNotificationPage(h.session), steps);
}

// Together the cases pin down two different visibility rules. The LED list appears if an entry is
// found anywhere, even in the last place, while the vibrator list needs both of its first two
// entries. The last two cases cover stored values outside the lists, which are kept unchanged.
const Case kCases[] = {
    {.name = "LedExceptOnErrorsThenOff",
     .prepare = [](BehaviourHarness& h) { h.settings.options.led = 2; },
     .visible = {true, true, true},
     .selection = {2, 1, 0},
     .chooseList = kLedList,
     .choosePosition = 0,
     .stored = {0, 1, 0}},
    {.name = "BuzzerOff",
     .prepare = [](BehaviourHarness&) {},
     .visible = {true, true, true},
     .selection = {1, 1, 0},
     .chooseList = kBuzzerList,
     .choosePosition = 0,
     .stored = {1, 0, 0}},
    {.name = "VibratorOn",
     .prepare = [](BehaviourHarness&) {},
     .visible = {true, true, true},
     .selection = {1, 1, 0},
     .chooseList = kVibratorList,
     .choosePosition = 1,
     .stored = {1, 1, 1}},
    {.name = "VibratorWithOneValueIsHidden",
     .prepare =
         [](BehaviourHarness& h) {
           // A single value leaves no real choice, so the list is hidden, yet the stored 1 is
           // still selected in it.
           SetList(h.driver.lists.vibrator, {0});
           h.settings.options.vibrator = 1;
         },
     .visible = {true, true, false},
     .selection = {1, 1, 1},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {1, 1, 1}},
    {.name = "VibratorWithAnEmptyFirstEntryIsHidden",
     .prepare =
         [](BehaviourHarness& h) {
           // An empty mark of -1 in first place hides the list, although usable values follow it.
           SetList(h.driver.lists.vibrator, {-1, 1, 0, 1});
         },
     .visible = {true, true, false},
     .selection = {1, 1, 0},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {1, 1, 0}},
    {.name = "VibratorLooksAtItsFirstTwoEntriesOnly",
     .prepare =
         [](BehaviourHarness& h) {
           // Two values are enough to show the list, whatever the later entries hold.
           SetList(h.driver.lists.vibrator, {0, 1});
         },
     .visible = {true, true, true},
     .selection = {1, 1, 0},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {1, 1, 0}},
    {.name = "NoLedLeavesTheTopRowEmpty",
     .prepare =
         [](BehaviourHarness& h) {
           // The emptied LED list hides the control, but position 2 stays selected and 2 is stored
           // again. The other two lists keep their rows.
           SetList(h.driver.lists.led, {});
           h.settings.options.led = 2;
         },
     .visible = {false, true, true},
     .selection = {2, 1, 0},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {2, 1, 0}},
    {.name = "LedOfferedByItsLastEntry",
     .prepare =
         [](BehaviourHarness& h) {
           // Seven empty marks come before the one real value, so a search that stopped at the
           // first mark would wrongly hide the list.
           SetList(h.driver.lists.led, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2});
         },
     .visible = {true, true, true},
     .selection = {1, 1, 0},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {1, 1, 0}},
    {.name = "NothingOffered",
     .prepare =
         [](BehaviourHarness& h) {
           // With all three emptied, the stored 1, 1 and 0 must still come through the visit.
           SetList(h.driver.lists.led, {});
           SetList(h.driver.lists.buzzer, {});
           SetList(h.driver.lists.vibrator, {});
         },
     .visible = {false, false, false},
     .selection = {1, 1, 0},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {1, 1, 0}},
    {.name = "BuzzerFiveHasNoChoiceAndIsKept",
     .prepare = [](BehaviourHarness& h) { h.settings.options.buzzer = 5; },
     .visible = {true, true, true},
     .selection = {1, -1, 0},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {1, 5, 0}},
    {.name = "VibratorHugeHasNoChoiceAndIsKept",
     .prepare = [](BehaviourHarness& h) { h.settings.options.vibrator = 0xFFFFFFFF; },
     .visible = {true, true, true},
     .selection = {1, 1, -1},
     .chooseList = 0,
     .choosePosition = 0,
     .stored = {1, 1, 0xFFFFFFFF}},
};

// Runs the test body once per table row, named after the row.
INSTANTIATE_TEST_SUITE_P(Cases, ReadNotification, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
