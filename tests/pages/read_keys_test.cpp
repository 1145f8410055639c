// The Read keys page on the real runtime: which boxes it shows, which it ticks, and the mask it
// rebuilds from the eight boxes when it is left.

#include "pages/read_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "tests/pages/behaviour_harness.h"

namespace {

using namespace resources::read_keys;

using test_support::BehaviourHarness;
using test_support::Step;

// Each case gives the driver a mask of available keys and the settings a mask of enabled keys,
// then runs the page and inspects its boxes. Visibility follows the first mask and ticks follow
// the second, independently, so a hidden box can be ticked. After the clicks the sheet moves to
// another page, which rebuilds the stored mask from the ticks, hidden boxes included. Going back
// shows whether the page reads that rebuilt mask correctly.
constexpr int kTemplate = resources::kReadKeysTemplate;

// Ties a control to its mask bit. The table's order is the order on screen, not bit order: 0x0080
// comes after 0x0100.
struct Box {
  int id;
  uint32_t bit;
};

// Top to bottom.
constexpr std::array<Box, 8> kBoxes{{{kLeftTriggerBox, 0x0001},
                                     {kRightTriggerBox, 0x0002},
                                     {kLeftKeyBox, 0x0008},
                                     {kRightKeyBox, 0x0010},
                                     {kUpKeyBox, 0x0020},
                                     {kDownKeyBox, 0x0040},
                                     {kCentreTriggerBox, 0x0100},
                                     {kTriggerGripBox, 0x0080}}};

// All masks use the same bit layout. The shown and checked lists are separate because a box can be
// in one and not the other.
struct Case {
  const char* name;
  uint32_t available;
  uint32_t loaded;
  std::vector<int> shown;    // box IDs
  std::vector<int> checked;  // box IDs, before any click
  std::vector<int> clicks;
  uint32_t saved;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// An empty list gives false for each ID, which is how a case says that no box is shown or ticked.
bool Has(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

class ReadKeys : public ::testing::TestWithParam<Case> {};

TEST_P(ReadKeys, ShowsTheKeysTheTerminalHasAndRebuildsTheMask) {
  const Case& c = GetParam();
  BehaviourHarness h;
  // Both masks must be in place before Run, because the first step already checks boxes built from
  // them.
  h.driver.available.triggerKeys = c.available;
  h.settings.options.triggerKeys = c.loaded;
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    // The index is also the row: box k sits at y = 17 + 13k, so the last one, k = 7, is at 108
    // even when those above it are hidden.
    for (size_t k = 0; k < kBoxes.size(); ++k) {
      const ui::ControlState box = h.Control(kBoxes[k].id);
      EXPECT_EQ(box.visible, Has(c.shown, box.id)) << box.id;
      EXPECT_EQ(box.checked, Has(c.checked, box.id)) << box.id;
      // Boxes never move: a missing key leaves a gap.
      EXPECT_EQ(box.rect, (ui::Rect{10, 17 + 13 * static_cast<int>(k), 64, 10})) << box.id;
    }
  });
  // Each click toggles, so the same list ticks boxes in one case and unticks them in another.
  for (int id : c.clicks) {
    steps.push_back(test_support::Click(id));
  }
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.settings.options.triggerKeys, c.saved); });
  // Shown again from the mask it left.
  steps.push_back(test_support::Tab(0));
  steps.push_back([&](ui::Runtime&) {
    for (const Box& box : kBoxes) {
      // Checks all eight boxes against the saved mask, whether or not the terminal has the key.
      EXPECT_EQ(h.Control(box.id).checked, (c.saved & box.bit) != 0) << box.id;
    }
  });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeReadKeysPage(h.session), steps);
}

// Has to stay above kCases, which copies it while being initialised; objects in one source file
// are initialised in the order they are defined.
const std::vector<int> kAll = {kLeftTriggerBox,   kRightTriggerBox, kLeftKeyBox,
                               kRightKeyBox,      kUpKeyBox,        kDownKeyBox,
                               kCentreTriggerBox, kTriggerGripBox};

// The eight box bits add up to 0x01FB, so that is the most that can be saved: a loaded 0xFFFFFFFF
// comes back as 0x01FB, and 0x0005 as 0x0001 because bit 0x0004 has no box. With two triggers
// available, the six hidden boxes stay ticked, and unticking the right trigger takes 0x0002 from
// 0x01FB to give 0x01F9.
const Case kCases[] = {
    {.name = "BitFourIsCleared",
     .available = 0x01FB,
     .loaded = 0x0005,
     .shown = kAll,
     .checked = {kLeftTriggerBox},
     .clicks = {},
     .saved = 0x0001},
    {.name = "BitsAboveTheCentreTriggerAreCleared",
     .available = 0x01FB,
     .loaded = 0xFFFF0003,
     .shown = kAll,
     .checked = {kLeftTriggerBox, kRightTriggerBox},
     .clicks = {},
     .saved = 0x0003},
    {.name = "OnlyTheTwoTriggers",
     .available = 0x0003,
     .loaded = 0x01FB,
     .shown = {kLeftTriggerBox, kRightTriggerBox},
     .checked = kAll,
     .clicks = {kRightTriggerBox},
     .saved = 0x01F9},
    {.name = "NoKeyAtAll",
     .available = 0,
     .loaded = 0xFFFFFFFF,
     .shown = {},
     .checked = kAll,
     .clicks = {},
     .saved = 0x01FB},
    {.name = "EveryBitAvailable",
     .available = 0xFFFFFFFF,
     .loaded = 0,
     .shown = kAll,
     .checked = {},
     .clicks = {},
     .saved = 0},
    {.name = "CentreTrigger",
     .available = 0x01FB,
     .loaded = 0,
     .shown = kAll,
     .checked = {},
     .clicks = {kCentreTriggerBox},
     .saved = 0x0100},
    {.name = "TriggerGrip",
     .available = 0x01FB,
     .loaded = 0,
     .shown = kAll,
     .checked = {},
     .clicks = {kTriggerGripBox},
     .saved = 0x0080},
    {.name = "UntickTheLeftTrigger",
     .available = 0x01FB,
     .loaded = 0x0003,
     .shown = kAll,
     .checked = {kLeftTriggerBox, kRightTriggerBox},
     .clicks = {kLeftTriggerBox},
     .saved = 0x0002},
    {.name = "EveryBoxTicked",
     .available = 0x01FB,
     .loaded = 0,
     .shown = kAll,
     .checked = {},
     .clicks = kAll,
     .saved = 0x01FB},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ReadKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
