// The program's entry in-process: single instance, the named objects, the load and the run.

#include "app/entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/calibration.h"
#include "platform/kernel/kernel.h"
#include "resources/resources.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_driver.h"
#include "tests/support/files.h"
#include "tests/support/step_front_end.h"

namespace {

constexpr char16_t kTitle[] = u"スキャナ設定ツール";

struct EntryFixture : ::testing::Test {
  void SetUp() override {
    std::string error;
    folder = kernel::ObjectFolder::Open(dir.path(), &error);
    ASSERT_TRUE(folder.has_value()) << error;
    rt.SetFrontEnd(&frontEnd);
  }
  void TearDown() override { rt.SetFrontEnd(nullptr); }

  app::Ending Run() {
    app::Platform platform{rt, driver, *folder, records};
    return app::ProgramEntry(platform, resources::SkvsetModule(), 5);
  }

  test_support::TempFolder dir{"skv-entry"};
  std::optional<kernel::ObjectFolder> folder;
  test_support::TempFolder recordFolder{"skv-records"};
  kernel::RecordFolder records{recordFolder.path()};
  test_support::FakeDriver driver;
  ui::Runtime rt{resources::SkvsetModule()};
  test_support::StepFrontEnd frontEnd;
};

TEST_F(EntryFixture, SecondStartBringsTheRunningCopyForwardAndTouchesNothingElse) {
  auto running = kernel::Mutex::Create(*folder, app::kInstanceMutexName, false);
  ASSERT_NE(running, nullptr);
  ui::Runtime::WindowSpec hostSpec;
  hostSpec.className = u"other";
  hostSpec.title = kTitle;
  hostSpec.style = ui::WS_VISIBLE;
  hostSpec.proc = [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; };
  const ui::Hwnd other = rt.CreateWindow(hostSpec);
  ASSERT_NE(other, ui::kNoWindow);

  const app::Ending ending = Run();
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(ending.withoutWindow, "the tool is already running; its window is brought forward");
  EXPECT_EQ(rt.GetForegroundWindow(), other);
  EXPECT_TRUE(driver.calls().empty());
  EXPECT_TRUE(frontEnd.boxes().empty());
  EXPECT_EQ(kernel::Event::Open(*folder, app::kSetEventName), nullptr);
}

TEST_F(EntryFixture, FailingLoadEndsWithoutWindowOrMessage) {
  auto event = kernel::Event::Create(*folder, app::kSetEventName, false);
  ASSERT_NE(event, nullptr);
  driver.SetDefaultResult("SKVLoadConfigFileEx", -1);
  // No step: the front-end is never asked for input, as no window ever runs.
  const app::Ending ending = Run();
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(ending.withoutWindow,
            "the driver's settings could not be loaded (result -1); skvread check and skvread "
            "journal tell why");
  EXPECT_EQ(driver.ops(), std::vector<std::string>{"SKVLoadConfigFileEx"});
  EXPECT_TRUE(frontEnd.boxes().empty());
  EXPECT_TRUE(rt.WindowStack().empty());
  // The handshake ran before the load.
  EXPECT_TRUE(event->Wait(0));
}

// The start that makes the event leaves it set for a process that opens it while the tool runs.
TEST_F(EntryFixture, StartEventMadeByTheStartIsSet) {
  bool seenSet = false;
  frontEnd.ThenInput([&](ui::Runtime& r) {
    auto event = kernel::Event::Open(*folder, app::kSetEventName);
    seenSet = event != nullptr && event->Wait(0);
    return r.InputClose();
  });
  const app::Ending ending = Run();
  EXPECT_EQ(ending.withoutWindow, "");
  EXPECT_TRUE(seenSet);
}

TEST_F(EntryFixture, ExistingStartEventIsSetAndTheRunSavesWhatTheUserChose) {
  auto event = kernel::Event::Create(*folder, app::kSetEventName, false);
  ASSERT_NE(event, nullptr);
  settings::AllOptions stored{};
  stored.enabledSymbologies = 0x8001FFFF;
  stored.unused244 = 0x12345678;
  driver.settingsFile = stored;
  driver.decodeLearningMode = 3;
  frontEnd.Then([&](ui::Runtime& r) {
    EXPECT_TRUE(event->Wait(0));
    const ui::Hwnd host = r.FindWindow(kTitle);
    ASSERT_NE(host, ui::kNoWindow);
    EXPECT_TRUE(r.InputClick(resources::read_codes::SymbologyBox(0))) << r.LastInputError();
  });
  frontEnd.ThenInput([](ui::Runtime& r) { return r.InputOk(); });
  frontEnd.ThenAnswer(ui::IDYES);
  const app::Ending ending = Run();
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(ending.withoutWindow, "");
  EXPECT_EQ(driver.ops(),
            (std::vector<std::string>{"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode",
                                      "SKVGetAvailableOptions", "SKVSaveConfigFileEx",
                                      "SKVSetDecodeLearningMode", "SKVSetAllOptions"}));
  ASSERT_TRUE(driver.settingsFile.has_value());
  EXPECT_EQ(driver.settingsFile->enabledSymbologies, 0x8001FFFEu);
  EXPECT_EQ(driver.settingsFile->unused244, 0x12345678u);
  EXPECT_EQ(driver.calls()[4].value, 3u);
}

// A mutex of the handshake that cannot be made (a folder where its file goes) ends the start
// before the load, with why; the read mutex so, as a reader may hold it.
TEST_F(EntryFixture, HandshakeMutexThatCannotBeMadeEndsTheStartBeforeTheLoad) {
  struct Case {
    const char* fileInTheWay;
    const char* why;
    bool eventSet;
  };
  const Case cases[] = {
      {"mutex.SKVSet_Mutex.owner", "cannot make the mutex SKVSet_Mutex: Is a directory", false},
      {"mutex.SKVRead_Mutex.owner",
       "cannot make the mutex SKVRead_Mutex: Is a directory; nothing is loaded while a reading "
       "application may hold it",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileInTheWay);
    const std::string blocker = dir.path() + "/" + c.fileInTheWay;
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    auto event = kernel::Event::Create(*folder, app::kSetEventName, false);
    ASSERT_NE(event, nullptr);
    const app::Ending ending = Run();
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_EQ(ending.withoutWindow, c.why);
    EXPECT_TRUE(driver.ops().empty());
    EXPECT_TRUE(rt.WindowStack().empty());
    EXPECT_EQ(event->Wait(0), c.eventSet);
    std::filesystem::remove(blocker);
  }
}

// A calibration dialog killed while it was open left the scanning keys off and its record. The
// load is made to fail, so that the run ends where the start-up does.
struct LeftRecordCase {
  const char* label;
  std::function<void(const std::string& record)> leave;  // the record file to leave behind
  int32_t putBackResult;
  std::vector<std::string> ops;
  bool recordStays;
  const char* says;  // on standard error; "" for nothing
};

void PrintTo(const LeftRecordCase& c, std::ostream* os) { *os << c.label; }

class LeftRecord : public EntryFixture, public ::testing::WithParamInterface<LeftRecordCase> {};

TEST_P(LeftRecord, TheStartPutsTheKeyBackBeforeItLoadsAnything) {
  const LeftRecordCase& c = GetParam();
  const std::string file = recordFolder.path() + "/" + pages::kScanningKeyRecord + ".record";
  c.leave(file);
  driver.scanningKey = 0;
  driver.Script("SKVSetScanningKey", {c.putBackResult});
  driver.SetDefaultResult("SKVLoadConfigFileEx", -1);
  const app::Ending ending = Run();
  EXPECT_EQ(ending.exitCode, 0);
  const std::string& err = ending.wentOnPast;
  EXPECT_EQ(driver.ops(), c.ops);
  if (!c.ops.empty() && c.ops[0] == "SKVSetScanningKey") {
    EXPECT_EQ(driver.calls()[0].value, 9u);
  }
  EXPECT_EQ(std::filesystem::exists(file), c.recordStays);
  if (*c.says == '\0') {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

// A record this process writes has it as its writer: one left by an ended process as far as
// the start is concerned, as the id of an ended process is given anew.
void LeaveOfAnEndedProcess(const std::string& file) {
  std::string error;
  const kernel::RecordFolder records(file.substr(0, file.rfind('/')));
  ASSERT_TRUE(records.Write(pages::kScanningKeyRecord, 9, &error)) << error;
}

const LeftRecordCase kLeftRecords[] = {
    {.label = "PutBack",
     .leave = LeaveOfAnEndedProcess,
     .putBackResult = 0,
     .ops = {"SKVSetScanningKey", "SKVLoadConfigFileEx"},
     .recordStays = false,
     .says = ""},
    {.label = "PutBackRefused",
     .leave = LeaveOfAnEndedProcess,
     .putBackResult = -5,
     .ops = {"SKVSetScanningKey", "SKVLoadConfigFileEx"},
     .recordStays = true,
     .says = "left to put back was refused (driver result -5); the next start tries again"},
    {.label = "Damaged",
     .leave = [](const std::string& file) { test_support::WriteFile(file, "value = 9\n"); },
     .putBackResult = 0,
     .ops = {"SKVLoadConfigFileEx"},
     .recordStays = true,
     .says = "is damaged"},
    {.label = "None",
     .leave = [](const std::string&) {},
     .putBackResult = 0,
     .ops = {"SKVLoadConfigFileEx"},
     .recordStays = false,
     .says = ""},
};

INSTANTIATE_TEST_SUITE_P(Starts, LeftRecord, ::testing::ValuesIn(kLeftRecords),
                         [](const auto& info) { return std::string(info.param.label); });

// Another copy's dialog is open (a copy with another folder for its named objects, so that both
// passed the single-instance check): its record is not this start's to act on.
TEST_F(EntryFixture, ARecordWhoseProcessRunsIsLeftAlone) {
  test_support::WaitingChild writer([&] {
    std::string ignored;
    return records.Write(pages::kScanningKeyRecord, 9, &ignored);
  });
  ASSERT_TRUE(writer.worked());
  driver.scanningKey = 0;
  driver.SetDefaultResult("SKVLoadConfigFileEx", -1);
  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(driver.ops(), std::vector<std::string>{"SKVLoadConfigFileEx"});
  writer.End();
  kernel::RecordFolder::Record left;
  std::string error;
  ASSERT_EQ(records.Read(pages::kScanningKeyRecord, &left, &error),
            kernel::RecordFolder::Found::kRecord)
      << error;
  EXPECT_EQ(left.value, 9u);
}

TEST_F(EntryFixture, ASecondStartLeavesTheRecordAlone) {
  auto running = kernel::Mutex::Create(*folder, app::kInstanceMutexName, false);
  ASSERT_NE(running, nullptr);
  LeaveOfAnEndedProcess(recordFolder.path() + "/" + pages::kScanningKeyRecord + ".record");
  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_TRUE(driver.calls().empty());
  kernel::RecordFolder::Record left;
  std::string error;
  EXPECT_EQ(records.Read(pages::kScanningKeyRecord, &left, &error),
            kernel::RecordFolder::Found::kRecord)
      << error;
}

}  // namespace
