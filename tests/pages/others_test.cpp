// The Others page on the real runtime: the EEPROM probe through library folders of the test's
// own, the calibration button's visibility, Restore defaults, the driver log and the apply step.

#include "pages/others.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pages/apply_step.h"
#include "pages/shared_page.h"
#include "platform/kernel/kernel.h"
#include "resources/resources.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/files.h"
#include "tests/support/input_steps.h"
#include "tests/support/session_sheet.h"

namespace {

using test_support::Answer;
using test_support::AnswerOk;
using test_support::Click;
using test_support::Close;
using test_support::KeyDown;
using test_support::Ok;
using test_support::SessionFixture;
using test_support::Step;
using test_support::Tab;

using Box = test_support::BoxShown;

// Shown both when the reload fails and when a later save or apply step fails, so the box alone
// doesn't tell whether the defaults were loaded.
const Box kFailed{u"設定が失敗しました", 16};

// A sheet of the Others page and one page with the shared behaviour only, on the fake driver
// or on `pageDriver`. The calibration button's visibility is noted right after creation and
// after each activation.
struct OthersHarness : SessionFixture {
  // Starts from the fake driver's lists. Tests then change capabilities.lists, the copy the page
  // looks at, before or during Run.
  OthersHarness() { capabilities.lists = driver.lists; }

  intptr_t Run(const std::vector<Step>& steps) {
    frontEnd.ThenEach(steps);
    pages::Session pageSession{rt,
                               session.instance,
                               pageDriver ? *pageDriver : driver,
                               settings,
                               capabilities,
                               apply,
                               symbology,
                               title,
                               records};
    ui::WindowProc others = pages::MakeOthersPage(pageSession, libraryFolder);
    auto watched = [this, others](ui::Hwnd page, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam) -> intptr_t {
      const intptr_t result = others(page, message, wParam, lParam);
      if (message == ui::WM_INITDIALOG) {
        EXPECT_EQ(result, 1);
        this->page = page;
        shownAtCreation = rt.IsControlVisible(page, resources::others::kCalibrationButton);
      } else if (message == ui::WM_NOTIFY && pages::NotifyCode(lParam) == ui::PSN_SETACTIVE) {
        shownAtActivation.push_back(
            rt.IsControlVisible(page, resources::others::kCalibrationButton));
      }
      return result;
    };
    return test_support::RunBesideSharedPage(pageSession, resources::kOthersTemplate, watched,
                                             resources::kVersionTemplate);
  }

  // Every box of the page's own is owned by the page and under the driver's caption.
  void ExpectPageBoxes() const {
    // Passes when there are no boxes at all, so callers also compare Boxes() with the box they
    // expect.
    for (const auto& box : frontEnd.boxes()) {
      EXPECT_EQ(box.caption, u"スキャナ設定");
      EXPECT_EQ(box.owner, page);
    }
  }

  // With the recording library as the default, tests that aren't about the probe start with the
  // button shown.
  std::string libraryFolder = EEPROM_RECORDING_FOLDER;
  // Not owned: the driver it points to must outlive Run. Null means the fixture's own fake.
  settings::Driver* pageDriver = nullptr;
  ui::Hwnd page = ui::kNoWindow;
  bool shownAtCreation = false;
  // One entry per activation in order, the first coming from the opening of the sheet.
  std::vector<bool> shownAtActivation;
};

// ---- The EEPROM probe and the button's visibility

enum class Folder { Recording, Empty, WithoutRead, NotALibrary };

// Creation and activation have separate expectations because different things decide them: the
// probe's outcome at creation, the second swing angle entry at activation.
struct ProbeCase {
  const char* name;
  Folder folder;
  int32_t secondSwingAngle;
  bool shownAtCreation;
  bool shownAtActivation;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class OthersProbe : public ::testing::TestWithParam<ProbeCase> {};

// The two decisions are independent. With the library present and a second entry of -1, the button
// is shown at creation and hidden by the first activation; with no library and an entry of 1 it is
// the other way round.
TEST_P(OthersProbe, HidesTheButtonAtCreationUntilTheFirstActivation) {
  const ProbeCase& c = GetParam();
  test_support::TempFolder scratch("skv-eeprom");
  OthersHarness h;
  switch (c.folder) {
    case Folder::Recording:
      break;
    case Folder::Empty:
      h.libraryFolder = scratch.path();
      break;
    case Folder::WithoutRead:
      h.libraryFolder = EEPROM_WITHOUT_READ_FOLDER;
      break;
    case Folder::NotALibrary:
      // The name is the one the probe loads, so the file is found and it is the load itself that
      // fails.
      test_support::WriteFile(scratch.path() + "/eeprom.dll", "not a library\n");
      h.libraryFolder = scratch.path();
      break;
  }
  h.capabilities.lists.swingAngleMode[1] = c.secondSwingAngle;
  // Held here as well, so that what the probe's call left is still there after its unload.
  std::unique_ptr<kernel::Library> recording =
      kernel::Library::Load(EEPROM_RECORDING_FOLDER, u"eeprom.dll");
  // An assertion that ends the test, since the pointers looked up next are dereferenced.
  ASSERT_NE(recording, nullptr);
  // These point at the library's own variables. The probe loads the same file and so shares this
  // image, which lets its call be seen here. They are valid only while the recording handle is
  // held.
  auto* calls = static_cast<int32_t*>(recording->Find("e2pReadCalls"));
  auto* args = static_cast<int32_t*>(recording->Find("e2pReadArgs"));
  ASSERT_NE(calls, nullptr);
  ASSERT_NE(args, nullptr);
  *calls = 0;

  EXPECT_EQ(h.Run({Close()}), 0);
  EXPECT_EQ(h.shownAtCreation, c.shownAtCreation);
  EXPECT_EQ(h.shownAtActivation, std::vector<bool>{c.shownAtActivation});
  // A successful probe makes exactly one read with these four arguments. In the other folders the
  // recording library must stay untouched, which shows that the probe looked only where it was
  // told.
  if (c.folder == Folder::Recording) {
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(std::vector<int32_t>(args, args + 4), (std::vector<int32_t>{106, 0, 0, 8}));
  } else {
    EXPECT_EQ(*calls, 0);
  }
  // A probe that fails is silent: no box, and nothing asked of the scanner driver.
  EXPECT_TRUE(h.driver.calls().empty());
  EXPECT_TRUE(h.frontEnd.boxes().empty());
}

// The last row, with an entry of 0, pins the rule as "not -1" rather than "greater than zero".
const ProbeCase kProbeCases[] = {
    {"LibraryPresent", Folder::Recording, 1, true, true},
    {"NoLibrary", Folder::Empty, 1, false, true},
    {"LibraryWithoutRead", Folder::WithoutRead, 1, false, true},
    {"FileThatIsNotALibrary", Folder::NotALibrary, 1, false, true},
    {"LibraryPresentButNoSecondSwingAngle", Folder::Recording, -1, true, false},
    {"NeitherLibraryNorSecondSwingAngle", Folder::Empty, -1, false, false},
    {"AnySecondEntryButMinusOneShows", Folder::Empty, 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Folders, OthersProbe, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OthersPage, EachActivationLooksAtTheSecondSwingAngleEntryAlone) {
  OthersHarness h;
  // Returns a step that runs later, so the values are captured by copy; a reference to the
  // parameter would dangle by then.
  auto setList = [&](std::vector<int32_t> values) {
    return [&h, values](ui::Runtime&) {
      // Clears the whole list to -1 first, so an empty argument leaves no second entry and nothing
      // remains from the previous list.
      std::fill(std::begin(h.capabilities.lists.swingAngleMode),
                std::end(h.capabilities.lists.swingAngleMode), -1);
      std::copy(values.begin(), values.end(), h.capabilities.lists.swingAngleMode);
    };
  };
  // Each list is set while the other tab is in front and takes effect on the return to tab 0. {0,
  // -1, 5, 6} hides the button although its other entries are valid, {-1, 2} shows it although the
  // first is not, and {} hides it again. The leading true comes from the opening with the driver's
  // own lists.
  h.Run({Tab(1), setList({0, -1, 5, 6}), Tab(0), Tab(1), setList({-1, 2}), Tab(0), Tab(1),
         setList({}), Tab(0), Close()});
  EXPECT_EQ(h.shownAtActivation, (std::vector<bool>{true, false, true, false}));
  // Leaving asks and saves nothing.
  EXPECT_TRUE(h.driver.calls().empty());
  EXPECT_TRUE(h.frontEnd.boxes().empty());
}

// ---- Commands

TEST(OthersPage, CommandsByNotificationCode) {
  OthersHarness h;
  std::vector<intptr_t> results;
  // Sends the command straight to the page with a chosen notification code, which a real click
  // could not vary.
  auto send = [&](int id, uint16_t code) {
    return [&h, &results, id, code](ui::Runtime& rt) {
      results.push_back(rt.Send(h.Page(0), ui::WM_COMMAND, ui::MakeWParam(id, code), 0));
    };
  };
  // Restore defaults and the log take only BN_CLICKED; the calibration any code.
  h.Run({send(resources::others::kRestoreDefaultsButton, 1),
         send(resources::others::kDriverLogButton, 5),
         send(resources::others::kCalibrationButton, 0x1234), Close(), Close()});
  EXPECT_EQ(results, (std::vector<intptr_t>{0, 0, 0}));
  // All five operations belong to the calibration dialog. Neither a reload nor a log save appears,
  // so the codes 1 and 5 were ignored. The first Close ends that dialog and the second the sheet.
  EXPECT_EQ(h.driver.ops(), (std::vector<std::string>{"SKVGetScanningKey", "SKVSetScanningKey",
                                                      "SKVOpen", "SKVSetScanningKey", "SKVClose"}));
  EXPECT_TRUE(h.frontEnd.boxes().empty());
}

TEST(OthersPage, CalibrationButtonRunsTheDialogOwnedByThePage) {
  OthersHarness h;
  h.Run({Click(resources::others::kCalibrationButton),
         [&](ui::Runtime& rt) {
           const ui::WindowState dialog = rt.Inspect(rt.ActiveWindow());
           EXPECT_EQ(dialog.kind, ui::WindowKind::Dialog);
           EXPECT_EQ(dialog.title, u"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ");
           EXPECT_EQ(dialog.owner, h.page);
           // KeyDown builds a step; it is called at once here because the dialog is already the
           // active window.
           KeyDown(229)(rt);
         },
         AnswerOk(),
         // Another calibration needs the button again: a trigger key on the page does nothing.
         KeyDown(229), Close()});
  // One save although the key was pressed twice: the second press reached the page after the
  // dialog had gone.
  EXPECT_EQ(h.Count("SKVSaveCalibration"), 1);
  EXPECT_EQ(h.Boxes(), (std::vector<Box>{{u"設定が成功しました", 64}}));
}

// ---- Restore defaults

struct RestoreCase {
  const char* name;
  std::vector<std::pair<std::string, int32_t>> results;  // one scripted result per operation
  std::vector<std::string> calls;
  Box box;
  // Whether the sheet closes by itself, which follows the reload and not the box: a failed save or
  // apply still closes it, because the record already holds the defaults.
  bool closes;
  pages::SaveState saveState = pages::SaveState::NotAsked;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

// Both operations run even when the first fails, as the ReloadFails row expects. These lists must
// stay above kRestoreCases, which is built from them during initialisation in file order.
const std::vector<std::string> kReload = {"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode"};
const std::vector<std::string> kSaveAndApply = {"SKVSaveConfigFileEx", "SKVSetDecodeLearningMode",
                                                "SKVSetAllOptions"};
const Box kRestored{u"デフォルト設定に戻しました", 64};

// Takes both lists by value, so the shared constants are not changed.
std::vector<std::string> Joined(std::vector<std::string> first, std::vector<std::string> rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Fills every byte, padding included, so that records can be compared bytewise. Values wrap at
// 256: seed 1 gives 1, 8, 15 and, at index 37, 4. Seeds 1 and 99 differ in every byte, so a partly
// copied record would show.
settings::AllOptions Pattern(uint8_t seed) {
  settings::AllOptions record;
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) {
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  }
  return record;
}

bool Same(const settings::AllOptions& a, const settings::AllOptions& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class OthersRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(OthersRestore, ReloadThenSaveWithoutAsking) {
  const RestoreCase& c = GetParam();
  OthersHarness h;
  const settings::AllOptions before = Pattern(1);
  h.settings.options = before;
  // Brings the editing copies in line with the record, so that the failure cases can check that
  // they too were left alone.
  settings::UnpackSettings(h.settings);
  h.driver.defaults = Pattern(99);
  for (const auto& [op, result] : c.results) {
    h.driver.Script(op, {result});
  }
  std::vector<Step> steps = {
      [&](ui::Runtime&) { h.apply.saveState = c.saveState; },
      Click(resources::others::kRestoreDefaultsButton),
      AnswerOk(),
  };
  // A reload that succeeds closes the sheet itself; only the other cases need a step for it.
  if (!c.closes) {
    steps.push_back(Close());
  }
  EXPECT_EQ(h.Run(steps), 0);

  EXPECT_EQ(h.driver.ops(), c.calls);
  EXPECT_EQ(h.driver.calls().front().fileName, u"");
  EXPECT_EQ(h.Boxes(), std::vector<Box>{c.box});
  h.ExpectPageBoxes();
  // Set whenever the defaults were loaded, even if saving or applying them then failed.
  EXPECT_EQ(h.apply.defaultsJustRestored, c.closes ? 1 : 0);
  EXPECT_EQ(h.apply.saveState, c.saveState);
  // The record holds the defaults exactly when they loaded, and the editing copies follow it.
  const settings::AllOptions& expected = c.closes ? h.driver.defaults : before;
  EXPECT_TRUE(Same(h.settings.options, expected));
  for (int j = 0; j < settings::kSymbologyCount; ++j) {
    EXPECT_EQ(h.settings.edits[j].minLength, expected.symbologies[j].minLength) << j;
    // Bit j of the mask is the enabled state of symbology j.
    EXPECT_EQ(h.settings.edits[j].enabled, (expected.enabledSymbologies >> j) & 1u) << j;
  }
}

// Where a step fails, the expected calls end with that step: SaveFails stops after
// SKVSaveConfigFileEx, so no mode is set and no options are applied.
const RestoreCase kRestoreCases[] = {
    {"Restored", {}, Joined(kReload, kSaveAndApply), kRestored, true},
    {"RestoredAfterNo", {}, Joined(kReload, kSaveAndApply), kRestored, true, pages::SaveState::No},
    {"RestoredWithTheQuestionAnsweredYes",
     {},
     Joined(kReload, kSaveAndApply),
     kRestored,
     true,
     pages::SaveState::Yes},
    {"ReloadFails", {{"SKVLoadConfigFileEx", -1}}, kReload, kFailed, false},
    // The start-up load's second success code is a failure here: the fake still fills the
    // record it was given, which must not reach AllOptions.
    {"ReloadReportsDefaultsCode",
     {{"SKVLoadConfigFileEx", settings::kLoadedDefaults}},
     kReload,
     kFailed,
     false},
    {"LearningModeReadFailsIsIgnored",
     {{"SKVGetDecodeLearningMode", -7}},
     Joined(kReload, kSaveAndApply),
     kRestored,
     true},
    {"SaveFails",
     {{"SKVSaveConfigFileEx", -1}},
     Joined(kReload, {"SKVSaveConfigFileEx"}),
     kFailed,
     true},
    {"SetLearningModeFails",
     {{"SKVSetDecodeLearningMode", -9}},
     Joined(kReload, {"SKVSaveConfigFileEx", "SKVSetDecodeLearningMode"}),
     kFailed,
     true},
    {"SetLearningModeUnsupportedStillApplies",
     {{"SKVSetDecodeLearningMode", settings::kLearningModeUnsupported}},
     Joined(kReload, kSaveAndApply),
     kRestored,
     true},
    {"ApplyFails", {{"SKVSetAllOptions", -5}}, Joined(kReload, kSaveAndApply), kFailed, true},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Results, OthersRestore, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A driver that leaves its outputs half written when it fails.
struct HalfWritingDriver : test_support::FakeDriver {
  int32_t SKVLoadConfigFileEx(settings::AllOptions& options, const char16_t* fileName) override {
    // The base call records the operation and fills the record; half of it is then overwritten and
    // this driver's own result returned.
    FakeDriver::SKVLoadConfigFileEx(options, fileName);
    std::memset(&options, 0xEE, sizeof options / 2);
    return loadResult;
  }
  int32_t SKVGetDecodeLearningMode(uint32_t& mode) override {
    FakeDriver::SKVGetDecodeLearningMode(mode);
    mode = 0xBAD;
    return modeResult;
  }
  int32_t loadResult = -1;
  int32_t modeResult = -1;
};

TEST(OthersRestoreDefaults, AFailedReloadLeavesTheRecordForALaterSave) {
  HalfWritingDriver driver;
  OthersHarness h;
  // The page now talks to this driver, and h.driver sees none of its calls.
  h.pageDriver = &driver;
  h.settings.options = Pattern(3);
  settings::UnpackSettings(h.settings);
  h.settings.decodeLearningMode = 4;
  // The failed reload keeps the sheet open.
  h.Run({Click(resources::others::kRestoreDefaultsButton), AnswerOk(), Close()});

  EXPECT_TRUE(Same(h.settings.options, Pattern(3)));
  EXPECT_EQ(h.settings.edits[0].minLength, Pattern(3).symbologies[0].minLength);
  // The failed read had written 0xBAD to its output, which must not replace the 4.
  EXPECT_EQ(h.settings.decodeLearningMode, 4u);
  EXPECT_EQ(h.apply.defaultsJustRestored, 0);
  EXPECT_EQ(h.Boxes(), std::vector<Box>{kFailed});
}

TEST(OthersRestoreDefaults, TheLearningModeIsTakenWhenItsReadCountsAsSuccess) {
  struct Case {
    int32_t result;
    uint32_t mode;
  };
  // 0 and the unsupported code take the mode that was read. -1 and 1 keep the old 4, so a positive
  // result is not a success either.
  const Case cases[] = {{0, 0xBAD}, {settings::kLearningModeUnsupported, 0xBAD}, {-1, 4}, {1, 4}};
  for (const Case& c : cases) {
    // A new driver and harness for each case, so the call count starts from nothing.
    HalfWritingDriver driver;
    driver.loadResult = 0;
    driver.modeResult = c.result;
    OthersHarness h;
    h.pageDriver = &driver;
    h.settings.decodeLearningMode = 4;
    h.Run({Click(resources::others::kRestoreDefaultsButton), AnswerOk()});
    EXPECT_EQ(h.settings.decodeLearningMode, c.mode) << c.result;
    // The mode handed back at the save is the one kept.
    ASSERT_EQ(driver.calls().size(), 5u) << c.result;
    // Calls run load, get mode, save, set mode, apply, so index 3 is the setting of the mode.
    EXPECT_EQ(driver.calls()[3].value, c.mode) << c.result;
  }
}

// ---- The driver log

struct LogCase {
  const char* name;
  std::vector<std::pair<std::string, int32_t>> results;
  Box box;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class OthersLog : public ::testing::TestWithParam<LogCase> {};

// All three operations run whatever they return, and the box depends on the save's result alone: a
// failed open still ends in the success box if the log was saved.
TEST_P(OthersLog, OpensSavesClosesAndTells) {
  const LogCase& c = GetParam();
  OthersHarness h;
  for (const auto& [op, result] : c.results) {
    h.driver.SetDefaultResult(op, result);
  }
  // Unlike a successful restore, the log leaves the sheet open, so it has to be closed here.
  h.Run({Click(resources::others::kDriverLogButton), AnswerOk(), Close()});
  EXPECT_EQ(h.driver.ops(), (std::vector<std::string>{"SKVOpen", "SKVSaveLogFile", "SKVClose"}));
  EXPECT_EQ(h.driver.calls()[0].value, 0u);
  EXPECT_EQ(h.Boxes(), std::vector<Box>{c.box});
  h.ExpectPageBoxes();
}

const LogCase kLogCases[] = {
    {"Saved", {}, {u"ログ情報取得しました", 64}},
    {"SaveFails", {{"SKVSaveLogFile", -1}}, {u"ログ情報取得に失敗しました", 16}},
    {"OpenFailsButTheLogIsSaved", {{"SKVOpen", -1}}, {u"ログ情報取得しました", 64}},
    {"DriverUnavailable",
     {{"SKVOpen", -1}, {"SKVSaveLogFile", -1}, {"SKVClose", -1}},
     {u"ログ情報取得に失敗しました", 16}},
};

INSTANTIATE_TEST_SUITE_P(Results, OthersLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Apply

TEST(OthersPage, ApplyClearsTheRestoreFlagAsksOnceAndNeverSaves) {
  OthersHarness h;
  h.apply.defaultsJustRestored = 1;
  h.apply.saveState = pages::SaveState::NotAsked;
  // The second step runs while the question is still on screen, which proves the flag is cleared
  // before the user answers.
  EXPECT_EQ(h.Run({Ok(),
                   [&](ui::Runtime& rt) {
                     EXPECT_EQ(h.apply.defaultsJustRestored, 0);
                     Answer(ui::IDYES)(rt);
                   }}),
            1);
  EXPECT_EQ(h.apply.saveState, pages::SaveState::Yes);
  ASSERT_EQ(h.frontEnd.boxes().size(), 1u);
  EXPECT_EQ(h.frontEnd.boxes()[0].text, u"ini ファイルを保存しますか？");
  // Yes is only remembered in saveState; the page itself makes no driver call.
  EXPECT_TRUE(h.driver.calls().empty());
}

}  // namespace
