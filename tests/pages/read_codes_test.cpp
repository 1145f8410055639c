// The Read codes page on the real runtime: its boxes, leaving, the apply hooks and the token it
// shares with the Code options page.

#include "pages/read_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/apply_step.h"
#include "platform/shell/shell.h"
#include "resources/resources.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/input_steps.h"
#include "tests/support/session_sheet.h"

namespace {

using test_support::Answer;
using test_support::Click;
using test_support::Close;
using test_support::Ok;
using test_support::SessionFixture;
using test_support::Step;
using test_support::Tab;

// Each test queues steps and then calls Run, which loads the settings, opens the sheet and returns
// when the sheet has closed. Lambdas among the steps therefore see live windows and shared state
// between user actions, while code after Run sees the result and what the driver recorded. The
// page under test is page 0 and its neighbour is page 1, so Tab(1) leaves it and Tab(0) shows it
// again. Settings, the two token flags, the restore flag and the scripted driver all live in the
// harness, and the steps change them to stage a situation or read them to check one.
struct ReadCodesHarness : SessionFixture {
  // Loads `mask` as the driver's record, then runs a sheet of the Read codes page and one
  // page with the shared behaviour only.
  intptr_t Run(uint32_t mask, const std::vector<Step>& steps) {
    settings.options.enabledSymbologies = mask;
    // Gives each symbology a different length, so index 3 holds 4 and a value copied from the
    // wrong place would show.
    for (int j = 0; j < settings::kSymbologyCount; ++j) {
      settings.options.symbologies[j].minLength = static_cast<uint8_t>(j + 1);
    }
    // Has to follow both writes above, since it works from the record they fill.
    settings::UnpackSettings(settings);
    // The steps are queued first because the next call does not return until the sheet is closed.
    frontEnd.ThenEach(steps);
    return test_support::RunBesideSharedPage(session, resources::kReadCodesTemplate,
                                             pages::MakeReadCodesPage(session));
  }

  // Reads the real controls rather than the settings; element n is the box of symbology n, the
  // same order as BitsOf, so the two vectors compare directly.
  std::vector<bool> Boxes() const {
    std::vector<bool> checked;
    for (int n = 0; n < settings::kSymbologyCount; ++n) {
      checked.push_back(rt.IsButtonChecked(Page(0), resources::read_codes::SymbologyBox(n)));
    }
    return checked;
  }
};

// Turns a mask into expected ticks, lowest bit first: 0x5 gives true, false, true and then false
// for the rest. Bits from kSymbologyCount upwards have no box and are dropped here, so their
// survival is checked on the whole mask instead.
std::vector<bool> BitsOf(uint32_t mask) {
  std::vector<bool> bits;
  for (int n = 0; n < settings::kSymbologyCount; ++n) {
    bits.push_back(((mask >> n) & 1u) != 0);
  }
  return bits;
}

// The clicks toggle boxes in order, starting from the loaded mask. The packed value is the full
// mask expected after leaving, including bits that have no box.
struct LeaveCase {
  const char* name;
  uint32_t loaded;
  std::vector<int> clicks;  // symbology numbers
  uint32_t packed;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class ReadCodesLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(ReadCodesLeave, PacksTheBoxesAndShowsThemAgain) {
  const LeaveCase& c = GetParam();
  ReadCodesHarness h;
  std::vector<Step> steps;
  // Capturing by reference is sound because h and c outlive the Run call at the end of this test.
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.Boxes(), BitsOf(c.loaded)); });
  for (int n : c.clicks) {
    steps.push_back(Click(resources::read_codes::SymbologyBox(n)));
  }
  // A click alone stores nothing.
  steps.push_back(
      [&](ui::Runtime&) { EXPECT_EQ(h.settings.options.enabledSymbologies, c.loaded); });
  // Switching to the neighbour page is what makes the page pack its boxes into the mask.
  steps.push_back(Tab(1));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.settings.options.enabledSymbologies, c.packed);
    for (int n = 0; n < settings::kSymbologyCount; ++n) {
      // One bit of the mask must reach both per-symbology copies as 0 or 1, not just the packed
      // record.
      const uint32_t bit = (c.packed >> n) & 1u;
      EXPECT_EQ(h.settings.edits[n].enabled, bit) << n;
      EXPECT_EQ(h.settings.enableChecks[n], bit) << n;
    }
    // Leaving does not pack the per-symbology settings.
    h.settings.edits[3].minLength = 99;
  });
  steps.push_back(Tab(0));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.Boxes(), BitsOf(c.packed));
    // 4 is the length Run gave index 3; the 99 put in the editing copy must not have reached the
    // record.
    EXPECT_EQ(h.settings.options.symbologies[3].minLength, 4);
  });
  steps.push_back(Close());
  // Closing without OK ends the sheet with 0, and the check below shows that packing on leave
  // stays in memory and calls no driver function.
  EXPECT_EQ(h.Run(c.loaded, steps), 0);
  EXPECT_TRUE(h.driver.calls().empty());
}

// In TickAndUntick, 0x5 starts with boxes 0 and 2 ticked; clicking 0 clears it and clicking 1 and
// 16 sets them, leaving bits 1, 2 and 16, which is 0x00010006. The last two cases load high bits
// without boxes and expect them unchanged.
const LeaveCase kLeaveCases[] = {
    {"UntickCode39", 0x0001FFFF, {0}, 0x0001FFFE},
    {"TickAndUntick", 0x00000005, {0, 1, 16}, 0x00010006},
    {"BitsAbove16Kept", 0xFFFE0001, {0, 9}, 0xFFFE0200},
    {"UntickEverything",
     0xA001FFFF,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
     0xA0000000},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadCodesLeave, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCodesPage, ShowTakesTheTokenAndClearsTheRestoreFlag) {
  ReadCodesHarness h;
  // Both flags start at the opposite of what is expected, so the first step passes only if showing
  // the page changed them.
  h.symbology.codeOptionsSavesOnApply = 1;
  h.apply.defaultsJustRestored = 1;
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.symbology.readCodesSavesOnApply, 1);
    EXPECT_EQ(h.symbology.codeOptionsSavesOnApply, 0);
    EXPECT_EQ(h.apply.defaultsJustRestored, 0);
    // Another page takes the token and restores defaults meanwhile; showing this page again
    // takes it back.
    h.symbology.readCodesSavesOnApply = 0;
    h.symbology.codeOptionsSavesOnApply = 1;
    h.apply.defaultsJustRestored = 1;
  });
  // Leaving clears the flag too (the page shown next leaves it alone).
  steps.push_back(Tab(1));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.apply.defaultsJustRestored, 0);
    // Raised again so that the check after the return proves that showing clears it, not just
    // leaving.
    h.apply.defaultsJustRestored = 1;
  });
  steps.push_back(Tab(0));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.symbology.readCodesSavesOnApply, 1);
    EXPECT_EQ(h.symbology.codeOptionsSavesOnApply, 0);
    EXPECT_EQ(h.apply.defaultsJustRestored, 0);
  });
  steps.push_back(Close());
  h.Run(0x1FFFF, steps);
}

TEST(ReadCodesPage, ApplySavesBoxesAndSettingsAndKeepsTheToken) {
  ReadCodesHarness h;
  std::vector<Step> steps;
  // Unticking box 5 removes 0x20, so 0x8001FFFF is saved as 0x8001FFDF with the top bit kept.
  steps.push_back(Click(resources::read_codes::SymbologyBox(5)));
  // What the Code options page left in the editing copies goes into the saved record.
  steps.push_back([&](ui::Runtime&) { h.settings.edits[3].minLength = 42; });
  steps.push_back(Ok());
  steps.push_back(Answer(ui::IDYES));
  EXPECT_EQ(h.Run(0x8001FFFF, steps), 1);

  // The order matters as well as the set: the file is saved before the two calls that set driver
  // options.
  EXPECT_EQ(h.driver.ops(),
            (std::vector<std::string>{"SKVSaveConfigFileEx", "SKVSetDecodeLearningMode",
                                      "SKVSetAllOptions"}));
  // Stops the test here if no file was saved, because the next lines dereference the optional.
  ASSERT_TRUE(h.driver.settingsFile.has_value());
  EXPECT_EQ(h.driver.settingsFile->enabledSymbologies, 0x8001FFDFu);
  EXPECT_EQ(h.driver.settingsFile->symbologies[3].minLength, 42);
  EXPECT_EQ(h.driver.running.enabledSymbologies, 0x8001FFDFu);
  // Shown last, the page still holds its boxes for a later apply of the same sheet.
  EXPECT_EQ(h.symbology.readCodesSavesOnApply, 1);
}

TEST(ReadCodesPage, FailedSaveKeepsTheToken) {
  ReadCodesHarness h;
  // Makes the last driver call of the save fail with a negative result.
  h.driver.Script("SKVSetAllOptions", {-5});
  std::vector<Step> steps;
  steps.push_back(Ok());
  steps.push_back(Answer(ui::IDYES));
  // Dismisses the failure message. The sheet is still open afterwards, which is why a further
  // check and a Close follow and Run gives 0.
  steps.push_back(Answer(ui::IDOK));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.symbology.readCodesSavesOnApply, 1); });
  steps.push_back(Close());
  EXPECT_EQ(h.Run(0x1FFFF, steps), 0);
  // The first box is the question and the second the error; the count is asserted before indexing.
  ASSERT_EQ(h.frontEnd.boxes().size(), 2u);
  EXPECT_EQ(h.frontEnd.boxes()[1].text, u"設定内容の書き込みに失敗しました");
}

TEST(ReadCodesPage, WithoutTheTokenApplyAsksAndSavesNothing) {
  ReadCodesHarness h;
  std::vector<Step> steps;
  // Cleared from a step, since showing the page sets the token and would undo a value set before
  // Run.
  steps.push_back([&](ui::Runtime&) { h.symbology.readCodesSavesOnApply = 0; });
  steps.push_back(Ok());
  // OK still closes the sheet with 1, although no Answer is queued because no question appears.
  EXPECT_EQ(h.Run(0x1FFFF, steps), 1);
  EXPECT_TRUE(h.frontEnd.boxes().empty());
  EXPECT_TRUE(h.driver.calls().empty());
  EXPECT_EQ(h.apply.saveState, pages::SaveState::NotAsked);
}

TEST(ReadCodesPage, AsksForTheShellDialogInitialisation) {
  ReadCodesHarness h;
  std::vector<Step> steps;
  steps.push_back(
      [&](ui::Runtime& rt) { EXPECT_EQ(rt.Shell(h.Page(0)).initDialog, shell::SHIDIF_EMPTYMENU); });
  steps.push_back(Close());
  h.Run(0x1FFFF, steps);
}

}  // namespace
