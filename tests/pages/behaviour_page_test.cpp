// What the four scanner-behaviour pages answer alike: the restore-defaults guard and the apply
// with the page's read-back.

#include "pages/behaviour_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/read_keys.h"
#include "pages/read_notification.h"
#include "pages/scanner_operation.h"
#include "pages/scanner_operation2.h"
#include "resources/resources.h"
#include "tests/pages/behaviour_harness.h"

namespace {

using test_support::BehaviourHarness;
using test_support::Step;

// One row of the table that both tests run over: the page to build, one input that changes it, and
// how a record shows that the change arrived. `changed` takes the record as an argument, so the
// same check serves the session's options, the saved file and the driver's running settings.
struct PageCase {
  const char* name;
  int templateId;
  ui::WindowProc (*make)(pages::Session&);
  Step change;  // one choice on the page
  bool (*changed)(const settings::AllOptions&);
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Each predicate has to be false for an emptied record, because the restore test expects that. A
// list position is not always the stored value: position 4 of the gain list is stored as 128. The
// trigger keys must equal 0x0008 exactly, so a further key bit fails the row.
const PageCase kPages[] = {
    {"ScannerOperation", resources::kScannerOperationTemplate, pages::MakeScannerOperationPage,
     test_support::Select(resources::scanner_operation::kReadModeList, 1),
     [](const settings::AllOptions& o) { return o.readMode == 1; }},
    {"ScannerOperation2", resources::kScannerOperation2Template, pages::MakeScannerOperation2Page,
     test_support::Select(resources::scanner_operation2::kGainList, 4),
     [](const settings::AllOptions& o) { return o.gainMode == 128; }},
    {"ReadNotification", resources::kReadNotificationTemplate, pages::MakeReadNotificationPage,
     test_support::Select(resources::read_notification::kLedList, 2),
     [](const settings::AllOptions& o) { return o.led == 2; }},
    {"ReadKeys", resources::kReadKeysTemplate, pages::MakeReadKeysPage,
     test_support::Click(resources::read_keys::kLeftKeyBox),
     [](const settings::AllOptions& o) { return o.triggerKeys == 0x0008; }},
};

class BehaviourPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(BehaviourPage, CreationActivationAndLeavingClearTheRestoreFlagApplyDoesNot) {
  const PageCase& c = GetParam();
  BehaviourHarness h;
  h.apply.defaultsJustRestored = 1;
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.apply.defaultsJustRestored, 0);
    // Raised again after each check, so that the next zero has to come from what happens in
    // between.
    h.apply.defaultsJustRestored = 1;
  });
  steps.push_back(c.change);
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.apply.defaultsJustRestored, 0);
    h.apply.defaultsJustRestored = 1;
  });
  steps.push_back(test_support::Tab(0));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.apply.defaultsJustRestored, 0);
    h.apply.defaultsJustRestored = 1;
  });
  // With the defaults just restored the apply asks nothing, reads nothing back, saves nothing.
  steps.push_back([&](ui::Runtime&) {
    // The page still shows the change at this point, so a read-back would carry it into the
    // emptied record and the last check of the test would see it.
    h.settings.options = {};
    test_support::Ok()(h.rt);
  });
  EXPECT_EQ(h.Run(c.templateId, c.make(h.session), steps), 1);
  EXPECT_EQ(h.apply.defaultsJustRestored, 1);
  EXPECT_TRUE(h.frontEnd.boxes().empty());
  // Run clears the discovery calls before the sheet opens, so this list covers the sheet alone.
  EXPECT_TRUE(h.driver.calls().empty());
  EXPECT_FALSE(c.changed(h.settings.options));
}

TEST_P(BehaviourPage, ApplyReadsThePageBackAndSavesTheRecord) {
  const PageCase& c = GetParam();
  BehaviourHarness h;
  std::vector<Step> steps;
  steps.push_back(c.change);
  steps.push_back(test_support::Ok());
  steps.push_back(test_support::Answer(ui::IDYES));
  EXPECT_EQ(h.Run(c.templateId, c.make(h.session), steps), 1);
  // The whole list is compared, so a missing, extra or reordered call fails the test.
  EXPECT_EQ(h.driver.ops(),
            (std::vector<std::string>{"SKVSaveConfigFileEx", "SKVSetDecodeLearningMode",
                                      "SKVSetAllOptions"}));
  ASSERT_TRUE(h.driver.settingsFile.has_value());
  EXPECT_TRUE(c.changed(*h.driver.settingsFile));
  EXPECT_TRUE(c.changed(h.driver.running));
}

INSTANTIATE_TEST_SUITE_P(Pages, BehaviourPage, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
