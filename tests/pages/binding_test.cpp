// Controls bound to the record by rows: the rows of every behaviour page against its template,
// the checks that refuse unsound rows, and a page of rows alone with two stored check boxes.

#include "pages/binding.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pages/behaviour_page.h"
#include "pages/read_keys.h"
#include "pages/read_notification.h"
#include "pages/scanner_operation.h"
#include "pages/scanner_operation2.h"
#include "resources/resources.h"
#include "tests/pages/behaviour_harness.h"

namespace {

using pages::BindCheck;
using pages::Binding;
using pages::BindList;
using pages::BindNumber;
using settings::AllOptions;
using test_support::BehaviourHarness;
using test_support::Step;
using ui::ControlKind;

struct PageRows {
  const char* name;
  int templateId;
  std::span<const Binding> rows;
};

void PrintTo(const PageRows& c, std::ostream* os) { *os << c.name; }

const PageRows kPageRows[] = {
    {"ScannerOperation", resources::kScannerOperationTemplate, pages::scanner_operation::rows},
    {"ScannerOperation2", resources::kScannerOperation2Template, pages::scanner_operation2::rows},
    {"ReadNotification", resources::kReadNotificationTemplate, pages::read_notification::rows},
    {"ReadKeys", resources::kReadKeysTemplate, pages::read_keys::rows},
};

// The kind of control `id` in template `templateId`; nothing when the template lacks it.
std::optional<ControlKind> KindIn(int templateId, int id) {
  for (const ui::ControlTemplate& c : resources::SkvsetModule().FindDialog(templateId)->controls) {
    if (c.id == id) {
      return c.kind;
    }
  }
  return std::nullopt;
}

class PageBindings : public ::testing::TestWithParam<PageRows> {};

TEST_P(PageBindings, EveryRowNamesControlsOfItsKindInThePageTemplate) {
  const PageRows& c = GetParam();
  for (const Binding& row : c.rows) {
    switch (row.kind) {
      case Binding::Kind::List:
        EXPECT_EQ(KindIn(c.templateId, row.id), ControlKind::List) << row.id;
        break;
      case Binding::Kind::Check:
        EXPECT_EQ(KindIn(c.templateId, row.id), ControlKind::Check) << row.id;
        break;
      case Binding::Kind::Number:
        EXPECT_EQ(KindIn(c.templateId, row.id), ControlKind::Edit) << row.id;
        EXPECT_EQ(KindIn(c.templateId, row.arrows), ControlKind::UpDown) << row.arrows;
        EXPECT_EQ(KindIn(c.templateId, row.caption), ControlKind::Static) << row.caption;
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageBindings, ::testing::ValuesIn(kPageRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The checks refuse what would bind a control wrongly.

constexpr int kList = 1;
constexpr int kBox = 2;
constexpr int kOtherBox = 3;
constexpr int kField = 4;
constexpr int kArrows = 5;

constexpr Binding kLed = BindList(kList, &AllOptions::led, pages::ledChoices);
constexpr Binding kBit = BindCheck(kBox, &AllOptions::triggerKeys, 0x0002);
constexpr Binding kNumber =
    BindNumber(kField, &AllOptions::readCount, pages::NumberFromText).Arrows(kArrows, 1, 9);

static_assert(pages::RowsSound(std::array{kLed, kBit, kNumber}));
// One row per control, the arrows and the caption of a number included.
static_assert(!pages::RowsSound(std::array{kLed, BindCheck(kList, &AllOptions::triggerKeys, 1)}));
static_assert(!pages::RowsSound(std::array{kNumber, BindCheck(kArrows, &AllOptions::buzzer, 1)}));
static_assert(!pages::RowsSound(std::array{kNumber.Caption(kBox), kBit}));
// A search compares bytes exactly when the field is a byte.
static_assert(!pages::RowsSound(std::array{kLed.ShownBy(pages::ShowRule::Search(3))}));
static_assert(!pages::RowsSound(std::array{
    BindList(kList, &AllOptions::vibrator, pages::vibratorChoices)
        .ShownBy(pages::ShowRule::SearchByte(2))}));
// A box stands for one bit that its field has, and no other box for the same bit.
static_assert(!pages::RowsSound(std::array{BindCheck(kBox, &AllOptions::triggerKeys, 0x0003)}));
static_assert(!pages::RowsSound(std::array{BindCheck(kBox, &AllOptions::triggerKeys, 0)}));
static_assert(!pages::RowsSound(std::array{BindCheck(kBox, &AllOptions::buzzer, 0x0100)}));
static_assert(!pages::RowsSound(std::array{
    kBit, BindCheck(kOtherBox, &AllOptions::triggerKeys, 0x0002)}));
static_assert(pages::RowsSound(std::array{kBit,
                                          BindCheck(kOtherBox, &AllOptions::verifyCount, 2)}));
// A number has its arrows, and a range that is one.
static_assert(!pages::RowsSound(std::array{
    BindNumber(kField, &AllOptions::readCount, pages::NumberFromText)}));
static_assert(!pages::RowsSound(std::array{kNumber.Arrows(kArrows, 9, 1)}));

// ---- A page of rows alone: two boxes that store bits of a field other bits of which they
// leave, on the Read keys template.

using namespace resources::read_keys;

constexpr std::array kTwoBoxes{
    BindCheck(kLeftTriggerBox, &AllOptions::unused244, 0x0004),
    BindCheck(kRightTriggerBox, &AllOptions::unused244, 0x0100)
        .OfferedWhen(pages::BitOffered<&settings::AvailableOptions::triggerKeys>),
};
static_assert(pages::RowsSound(kTwoBoxes));

struct BoxCase {
  const char* name;
  uint32_t available;  // triggerKeys of the terminal
  uint32_t loaded;
  bool secondShown;
  std::vector<int> clicks;
  uint32_t saved;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class TwoStoredBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TwoStoredBoxes, StoreTheirBitsAndKeepTheRestOfTheField) {
  const BoxCase& c = GetParam();
  BehaviourHarness h;
  h.driver.available.triggerKeys = c.available;
  h.settings.options.unused244 = c.loaded;
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    EXPECT_TRUE(h.Control(kLeftTriggerBox).visible);
    EXPECT_EQ(h.Control(kLeftTriggerBox).checked, (c.loaded & 0x0004) != 0);
    EXPECT_EQ(h.Control(kRightTriggerBox).visible, c.secondShown);
    EXPECT_EQ(h.Control(kRightTriggerBox).checked, (c.loaded & 0x0100) != 0);
  });
  for (int id : c.clicks) {
    steps.push_back(test_support::Click(id));
  }
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.settings.options.unused244, c.saved); });
  steps.push_back(test_support::Ok());
  steps.push_back(test_support::Answer(ui::IDYES));
  h.Run(resources::kReadKeysTemplate, pages::MakeBehaviourPage(h.session, {.rows = kTwoBoxes}),
        steps);
  ASSERT_TRUE(h.driver.settingsFile.has_value());
  EXPECT_EQ(h.driver.settingsFile->unused244, c.saved);
}

const BoxCase kBoxCases[] = {
    {"Untouched", 0x01FF, 0xF0F0F0F4, true, {}, 0xF0F0F0F4},
    {"TickBoth", 0x01FF, 0xFFFF0000, true, {kLeftTriggerBox, kRightTriggerBox}, 0xFFFF0104},
    {"ClearBoth", 0x01FF, 0xFFFFFFFF, true, {kLeftTriggerBox, kRightTriggerBox}, 0xFFFFFEFB},
    {"SecondNotOfferedKeepsItsBit", 0x00FF, 0x00000100, false, {kLeftTriggerBox}, 0x00000104},
};

INSTANTIATE_TEST_SUITE_P(Cases, TwoStoredBoxes, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
