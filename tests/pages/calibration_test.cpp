// The calibration dialog on the real runtime: input sequences against the driver calls and the
// message boxes that follow.

#include "pages/calibration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/apply_step.h"
#include "platform/shell/shell.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/input_steps.h"

namespace {

using test_support::AnswerOk;
using test_support::Close;
using test_support::Key;
using test_support::KeyDown;
using test_support::Ok;
using test_support::Quit;
using test_support::SessionFixture;
using test_support::Step;

// Walks the window stack and skips whatever is not a dialog, so the calibration dialog is found
// even while its message box is open in front of it. Gives kNoWindow when no dialog exists, which
// Queue checks before it posts.
ui::Hwnd Dialog(const ui::Runtime& rt) {
  for (ui::Hwnd hwnd : rt.WindowStack()) {
    if (rt.Inspect(hwnd).kind == ui::WindowKind::Dialog) {
      return hwnd;
    }
  }
  return ui::kNoWindow;
}

// Messages that reach the dialog through the queue while its message box is open: a held key's
// repeats, a release, the platform's close request.
Step Queue(std::vector<ui::Message> messages) {
  // The messages are captured by value, because the step runs long after Queue has returned. They
  // are posted rather than sent, so they wait in the queue and are handled in their turn, behind
  // anything already there.
  return [messages](ui::Runtime& rt) {
    const ui::Hwnd dialog = Dialog(rt);
    ASSERT_NE(dialog, ui::kNoWindow);
    for (const ui::Message& m : messages) {
      rt.Post(dialog, m.message, m.wParam, m.lParam);
    }
  };
}
// The window handle stays 0 in these three helpers, since Queue posts to the dialog it finds and
// ignores this member.
ui::Message Down(uintptr_t code) { return {0, ui::WM_KEYDOWN, code, 0}; }
ui::Message Up(uintptr_t code) { return {0, ui::WM_KEYUP, code, 0}; }
ui::Message CloseRequest(uintptr_t wParam) { return {0, ui::WM_CLOSE, wParam, 0}; }
// A key message whose low 32 bits are a trigger key's code.
static_assert(sizeof(uintptr_t) == 8);
// The value is 0x1000000E5. A dialog that cut the parameter to 32 bits would see 229 and
// calibrate; the OtherKeysDoNothing case expects it not to.
constexpr uintptr_t kTriggerAbove32Bits = (uintptr_t{1} << 32) | 229;

using Box = test_support::BoxShown;

const Box kCalibrated{u"設定が成功しました", 64};
const Box kFailed{u"設定が失敗しました", 16};

// The members are named in the table by designated initializers, so the cases must keep the order
// of declaration here. A case that leaves out `result` expects the dialog to return 0.
struct CalibrationCase {
  const char* name;
  uint32_t scanningKey;
  // The results are given to successive calls of the operation. {0, -6} for SKVSetScanningKey lets
  // the switching off succeed and the putting back fail; with {-3} the first call fails and the
  // second one succeeds.
  std::vector<std::pair<std::string, std::vector<int32_t>>> results;  // scripted per operation
  std::vector<Step> steps;
  std::vector<std::string> calls;  // "operation" or "SKVSetScanningKey KEY"
  std::vector<Box> boxes;
  intptr_t result = 0;
};

void PrintTo(const CalibrationCase& c, std::ostream* os) { *os << c.name; }

// Only SKVSetScanningKey carries its value, because the same operation both switches the keys off
// (0) and puts the saved key back (7), and the cases must tell the two apart.
std::vector<std::string> Calls(const test_support::FakeDriver& driver) {
  std::vector<std::string> calls;
  for (const test_support::DriverCall& call : driver.calls()) {
    calls.push_back(call.op == "SKVSetScanningKey" ? call.op + " " + std::to_string(call.value)
                                                   : call.op);
  }
  return calls;
}

// The calls of an opening that succeeds. The key is read before it is overwritten with 0, or there
// would be nothing to put back. This constant must stay above kCases, which copies it while the
// file's globals are initialised from top to bottom.
const std::vector<std::string> kOpening = {"SKVGetScanningKey", "SKVSetScanningKey 0", "SKVOpen"};

// `first` is taken by value, so kOpening itself is not extended from one case to the next.
std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

class CalibrationDialog : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(CalibrationDialog, DriverCallsAndBoxes) {
  const CalibrationCase& c = GetParam();
  SessionFixture f;
  f.driver.scanningKey = c.scanningKey;
  for (const auto& [op, results] : c.results) {
    f.driver.Script(op, results);
  }
  // Queued before the dialog opens, because RunCalibrationDialog returns only once the dialog has
  // ended.
  f.frontEnd.ThenEach(c.steps);
  pages::CalibrationState state;
  EXPECT_EQ(pages::RunCalibrationDialog(f.session, state, ui::kNoWindow), c.result);

  EXPECT_EQ(Calls(f.driver), c.calls);
  for (const auto& box : f.frontEnd.boxes()) {
    EXPECT_EQ(box.caption, u"スキャナ設定");
    // Owned by the dialog, which is gone by now.
    EXPECT_NE(box.owner, ui::kNoWindow);
    EXPECT_FALSE(f.rt.IsWindow(box.owner));
  }
  EXPECT_EQ(f.Boxes(), c.boxes);
  // The driver must end up closed on the failing paths too; SKVClose is expected even where
  // SKVOpen was not reached.
  EXPECT_FALSE(f.driver.open);
}

// Each AnswerOk pairs with one expected box. Cases with a trigger key need no Close step, since
// the dialog ends by itself after a calibration, whether it succeeded or failed. The saved key is
// put back unless it is 0 or could not be read, and this also holds when switching off or opening
// failed. Key 0x1E5 is 485, whose low byte is 229, so it shows that the code is not compared as a
// byte.
const CalibrationCase kCases[] = {
    {.name = "Trigger229",
     .scanningKey = 7,
     .results = {},
     .steps = {Key(229), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated}},
    {.name = "Trigger230",
     .scanningKey = 7,
     .results = {},
     .steps = {Key(230), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated}},
    {.name = "Trigger233",
     .scanningKey = 7,
     .results = {},
     .steps = {Key(233), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated}},
    {.name = "Trigger234",
     .scanningKey = 7,
     .results = {},
     .steps = {Key(234), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated}},
    // The repeats of a held key queue up while the box is open; only one calibration runs.
    {.name = "HeldKeyWithRepeats",
     .scanningKey = 7,
     .results = {},
     .steps = {KeyDown(229), Queue({Down(229), Down(229), Down(230)}), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated}},
    {.name = "OtherKeysDoNothing",
     .scanningKey = 7,
     .results = {},
     .steps = {Key(231), Key(232), Key(228), Key(235), Key(0), Key(13), Key(0x1E5),
               Queue({Down(kTriggerAbove32Bits)}), Close()},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {},
     .result = 0},
    // Any key's release lets the next press start another calibration, even one queued behind
    // the first box; the first close request still ends the dialog once.
    {.name = "KeyUpBetweenTwoPresses",
     .scanningKey = 7,
     .results = {},
     .steps = {KeyDown(229), Queue({Up(13), Down(233)}), AnswerOk(), AnswerOk()},
     .calls = Then(kOpening,
                   {"SKVSaveCalibration", "SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated, kCalibrated}},
    {.name = "OkBeforeAnyKey",
     .scanningKey = 7,
     .results = {},
     .steps = {Ok()},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {}},
    {.name = "CancelBeforeAnyKey",
     .scanningKey = 7,
     .results = {},
     .steps = {Close()},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {}},
    // The platform's close request: its first parameter's low 16 bits are the result.
    {.name = "PlatformClose",
     .scanningKey = 7,
     .results = {},
     .steps = {Queue({CloseRequest(0x10005)})},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {},
     .result = 5},
    {.name = "ScanningKeyZeroIsNotPutBack",
     .scanningKey = 0,
     .results = {},
     .steps = {Key(229), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVClose"}),
     .boxes = {kCalibrated}},
    {.name = "GetScanningKeyFails",
     .scanningKey = 7,
     .results = {{"SKVGetScanningKey", {-2}}},
     .steps = {AnswerOk()},
     .calls = {"SKVGetScanningKey", "SKVClose"},
     .boxes = {kFailed}},
    {.name = "SwitchingKeysOffFails",
     .scanningKey = 7,
     .results = {{"SKVSetScanningKey", {-3}}},
     .steps = {AnswerOk()},
     .calls = {"SKVGetScanningKey", "SKVSetScanningKey 0", "SKVSetScanningKey 7", "SKVClose"},
     .boxes = {kFailed}},
    {.name = "OpenFails",
     .scanningKey = 7,
     .results = {{"SKVOpen", {-4}}},
     .steps = {AnswerOk()},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kFailed}},
    {.name = "CalibrationFails",
     .scanningKey = 7,
     .results = {{"SKVSaveCalibration", {-5}}},
     .steps = {Key(229), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kFailed}},
    // A quit, as for a signal that ends the program, closes the dialog on its way out.
    {.name = "QuitBeforeAnyKey",
     .scanningKey = 7,
     .results = {},
     .steps = {Quit()},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {},
     .result = 0},
    {.name = "QuitWhileTheBoxIsOpen",
     .scanningKey = 7,
     .results = {},
     .steps = {KeyDown(229), Quit()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated}},
    // A key that does not go back leaves the scanner without its keys: always said.
    {.name = "PutBackFails",
     .scanningKey = 7,
     .results = {{"SKVSetScanningKey", {0, -6}}},
     .steps = {Close(), AnswerOk()},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kFailed}},
    {.name = "PutBackFailsAfterACalibration",
     .scanningKey = 7,
     .results = {{"SKVSetScanningKey", {0, -6}}},
     .steps = {Key(229), AnswerOk(), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated, kFailed}},
    // The box opens on a quit too; the quit passing through ends it.
    {.name = "PutBackFailsOnAQuit",
     .scanningKey = 7,
     .results = {{"SKVSetScanningKey", {0, -6}}},
     .steps = {Quit()},
     .calls = Then(kOpening, {"SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kFailed}},
    {.name = "CloseRequestWhileTheBoxIsOpen",
     .scanningKey = 7,
     .results = {},
     .steps = {KeyDown(229), Queue({CloseRequest(0)}), AnswerOk()},
     .calls = Then(kOpening, {"SKVSaveCalibration", "SKVSetScanningKey 7", "SKVClose"}),
     .boxes = {kCalibrated}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, CalibrationDialog, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrationDialogState, EachOpeningStartsAfresh) {
  SessionFixture f;
  f.driver.scanningKey = 7;
  pages::CalibrationState state;
  // The first calibration closes the dialog before its key is released: busy stays set.
  f.frontEnd.Then(KeyDown(229)).ThenAnswer(ui::IDOK);
  pages::RunCalibrationDialog(f.session, state, ui::kNoWindow);
  EXPECT_TRUE(state.calibrationBusy);
  // Runs at the second dialog's first wait for input, before a key is pressed, so what it sees was
  // set by the opening itself.
  f.frontEnd.Then([&](ui::Runtime& rt) {
    EXPECT_FALSE(state.calibrationBusy);
    EXPECT_EQ(state.savedScanningKey, 7u);
    EXPECT_EQ(rt.Inspect(Dialog(rt)).shell.initDialog, shell::SHIDIF_EMPTYMENU);
    EXPECT_EQ(rt.Inspect(Dialog(rt)).title, u"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ");
  });
  // No key release came between this press and the one in the first dialog. If the opening had
  // left the busy flag set, the press would be ignored and the count below would be 0.
  f.frontEnd.Then(KeyDown(229)).ThenAnswer(ui::IDOK);
  f.driver.ClearCalls();
  pages::RunCalibrationDialog(f.session, state, ui::kNoWindow);
  EXPECT_EQ(f.Count("SKVSaveCalibration"), 1);
  EXPECT_EQ(f.driver.scanningKey, 7u);
}

// A driver that writes its output even when it fails.
struct GarbageOnFailure : test_support::FakeDriver {
  // The base call is kept so that the operation is still recorded in ops(). The value written must
  // not be 0, because a 0 is not put back anyway and the test would then prove nothing.
  int32_t SKVGetScanningKey(uint32_t& key) override {
    FakeDriver::SKVGetScanningKey(key);
    key = 0xDEADBEEF;
    return -2;
  }
};

TEST(CalibrationDialogState, AKeyThatWasNotReadIsNotPutBack) {
  SessionFixture f;
  GarbageOnFailure driver;
  pages::Session session{f.rt,    f.session.instance, driver,  f.settings, f.capabilities,
                         f.apply, f.symbology,        f.title, f.records};
  pages::CalibrationState state;
  f.frontEnd.ThenAnswer(ui::IDOK);
  pages::RunCalibrationDialog(session, state, ui::kNoWindow);
  EXPECT_EQ(driver.ops(), (std::vector<std::string>{"SKVGetScanningKey", "SKVClose"}));
  EXPECT_EQ(state.savedScanningKey, 0u);
}

// The key to put back outlasts the process while the dialog is open: what nothing can catch (a
// kill, a crash) ends it without the closing steps, and the next start puts the key back.
struct RecordCase {
  const char* name;
  std::vector<Step> closing;  // after the check of the open dialog
  std::vector<std::pair<std::string, std::vector<int32_t>>> results;
  bool recordStays;  // after the dialog has closed
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class CalibrationRecord : public ::testing::TestWithParam<RecordCase> {};

kernel::RecordFolder::Found ReadRecord(const kernel::RecordFolder& records,
                                       kernel::RecordFolder::Record* record) {
  std::string error;
  const kernel::RecordFolder::Found found = records.Read(pages::kScanningKeyRecord, record, &error);
  EXPECT_NE(found, kernel::RecordFolder::Found::kDamaged) << error;
  return found;
}

TEST_P(CalibrationRecord, HeldWhileTheDialogIsOpen) {
  const RecordCase& c = GetParam();
  SessionFixture f;
  f.driver.scanningKey = 7;
  for (const auto& [op, results] : c.results) {
    f.driver.Script(op, results);
  }
  f.frontEnd.Then([&](ui::Runtime&) {
    EXPECT_EQ(f.driver.scanningKey, 0u);
    kernel::RecordFolder::Record record;
    ASSERT_EQ(ReadRecord(f.records, &record), kernel::RecordFolder::Found::kRecord);
    EXPECT_EQ(record.value, 7u);
  });
  f.frontEnd.ThenEach(c.closing);
  pages::CalibrationState state;
  pages::RunCalibrationDialog(f.session, state, ui::kNoWindow);
  kernel::RecordFolder::Record record;
  EXPECT_EQ(ReadRecord(f.records, &record), c.recordStays ? kernel::RecordFolder::Found::kRecord
                                                          : kernel::RecordFolder::Found::kNone);
}

const RecordCase kRecordCases[] = {
    {.name = "Calibrated", .closing = {Key(229), AnswerOk()}, .results = {}, .recordStays = false},
    {.name = "Ok", .closing = {Ok()}, .results = {}, .recordStays = false},
    {.name = "Cancel", .closing = {Close()}, .results = {}, .recordStays = false},
    {.name = "Quit", .closing = {Quit()}, .results = {}, .recordStays = false},
    {.name = "PlatformClose",
     .closing = {Queue({CloseRequest(0)})},
     .results = {},
     .recordStays = false},
    // The keys stay off: the next start tries again.
    {.name = "PutBackFails",
     .closing = {Close(), AnswerOk()},
     .results = {{"SKVSetScanningKey", {0, -6}}},
     .recordStays = true},
};

INSTANTIATE_TEST_SUITE_P(Closings, CalibrationRecord, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A driver that looks for the record when the scanning keys go off.
struct RecordWatchingDriver : test_support::FakeDriver {
  explicit RecordWatchingDriver(const kernel::RecordFolder& records) : records(records) {}
  int32_t SKVSetScanningKey(uint32_t key) override {
    kernel::RecordFolder::Record record;
    if (key == 0) {
      recordedWhenOff = ReadRecord(records, &record) == kernel::RecordFolder::Found::kRecord &&
                        record.value == scanningKey;
    }
    return FakeDriver::SKVSetScanningKey(key);
  }
  const kernel::RecordFolder& records;
  bool recordedWhenOff = false;
};

TEST(CalibrationDialogState, TheKeyIsRecordedBeforeItGoesOff) {
  SessionFixture f;
  RecordWatchingDriver driver(f.records);
  driver.scanningKey = 7;
  pages::Session session{f.rt,    f.session.instance, driver,  f.settings, f.capabilities,
                         f.apply, f.symbology,        f.title, f.records};
  pages::CalibrationState state;
  f.frontEnd.Then(Close());
  pages::RunCalibrationDialog(session, state, ui::kNoWindow);
  EXPECT_TRUE(driver.recordedWhenOff);
}

// Without the record a kill would leave the keys off for good: the dialog does not switch them
// off, and says that it failed.
TEST(CalibrationDialogState, NoRecordNoCalibration) {
  SessionFixture f;
  const kernel::RecordFolder missing(f.recordFolder.path() + "/missing");
  pages::Session session{f.rt,    f.session.instance, f.driver, f.settings, f.capabilities,
                         f.apply, f.symbology,        f.title,  missing};
  f.driver.scanningKey = 7;
  pages::CalibrationState state;
  f.frontEnd.ThenAnswer(ui::IDOK);
  pages::RunCalibrationDialog(session, state, ui::kNoWindow);
  EXPECT_EQ(Calls(f.driver),
            (std::vector<std::string>{"SKVGetScanningKey", "SKVSetScanningKey 7", "SKVClose"}));
  EXPECT_EQ(f.Boxes(), std::vector<Box>{kFailed});
  EXPECT_EQ(f.driver.scanningKey, 7u);
}

// A key of 0 puts nothing back, so it records nothing; a record another run left stays for the
// next start.
TEST(CalibrationDialogState, AKeyOfZeroRecordsNothing) {
  SessionFixture f;
  std::string error;
  ASSERT_TRUE(f.records.Write(pages::kScanningKeyRecord, 5, &error)) << error;
  f.driver.scanningKey = 0;
  pages::CalibrationState state;
  f.frontEnd.Then([&](ui::Runtime&) {
    kernel::RecordFolder::Record record;
    ASSERT_EQ(ReadRecord(f.records, &record), kernel::RecordFolder::Found::kRecord);
    EXPECT_EQ(record.value, 5u);
  });
  f.frontEnd.Then(Close());
  pages::RunCalibrationDialog(f.session, state, ui::kNoWindow);
  kernel::RecordFolder::Record record;
  ASSERT_EQ(ReadRecord(f.records, &record), kernel::RecordFolder::Found::kRecord);
  EXPECT_EQ(record.value, 5u);
}

}  // namespace
