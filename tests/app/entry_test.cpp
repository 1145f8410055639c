// The program's entry in-process: single instance, the named objects, the load and the run.

#include "app/entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "resources/resources.h"
#include "tests/support/fake_driver.h"
#include "tests/support/files.h"
#include "tests/support/step_front_end.h"

namespace {

constexpr char16_t kTitle[] = u"スキャナ設定ツール";

// Members are destroyed in reverse order, so frontEnd goes before rt. TearDown detaches it first,
// so that rt does not keep a pointer to a destroyed front end.
struct EntryFixture : ::testing::Test {
  void SetUp() override {
    std::string error;
    folder = kernel::ObjectFolder::Open(dir.path(), &error);
    ASSERT_TRUE(folder.has_value()) << error;
    rt.SetFrontEnd(&frontEnd);
  }
  void TearDown() override { rt.SetFrontEnd(nullptr); }

  // The entry runs on the fixture's own objects, so a test prepares the folder, driver and steps
  // before this call and inspects them after it.
  int Run() {
    app::Platform platform{rt, driver, *folder};
    return app::ProgramEntry(platform, resources::SkvsetModule(), 5);
  }

  test_support::TempFolder dir{"skv-entry"};
  std::optional<kernel::ObjectFolder> folder;
  test_support::FakeDriver driver;
  ui::Runtime rt{resources::SkvsetModule()};
  test_support::StepFrontEnd frontEnd;
};

TEST_F(EntryFixture, SecondStartBringsTheRunningCopyForwardAndTouchesNothingElse) {
  // Held in a local so that the named mutex exists for the whole of Run(), which makes this start
  // the second one.
  auto running = kernel::Mutex::Create(*folder, app::kInstanceMutexName, false);
  ASSERT_NE(running, nullptr);
  ui::Runtime::WindowSpec hostSpec;
  // The class name is an arbitrary one, so expecting this window in the foreground shows that the
  // title is enough to find it.
  hostSpec.className = u"other";
  hostSpec.title = kTitle;
  hostSpec.style = ui::WS_VISIBLE;
  hostSpec.proc = [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; };
  const ui::Hwnd other = rt.CreateWindow(hostSpec);
  ASSERT_NE(other, ui::kNoWindow);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(rt.GetForegroundWindow(), other);
  EXPECT_TRUE(driver.calls().empty());
  EXPECT_TRUE(frontEnd.boxes().empty());
  EXPECT_EQ(kernel::Event::Open(*folder, app::kSetEventName), nullptr);
}

TEST_F(EntryFixture, FailingLoadEndsWithoutWindowOrMessage) {
  auto event = kernel::Event::Create(*folder, app::kSetEventName, false);
  ASSERT_NE(event, nullptr);
  // -1 is neither 0 nor kLoadedDefaults, so LoadSettings returns at once and the learning mode is
  // never asked for. That is why one driver call is expected.
  driver.SetDefaultResult("SKVLoadConfigFileEx", -1);
  // No step: the front-end is never asked for input, as no window ever runs.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(driver.ops(), std::vector<std::string>{"SKVLoadConfigFileEx"});
  EXPECT_TRUE(frontEnd.boxes().empty());
  EXPECT_TRUE(rt.WindowStack().empty());
  // The handshake ran before the load.
  EXPECT_TRUE(event->Wait(0));
}

TEST_F(EntryFixture, ExistingStartEventIsSetAndTheRunSavesWhatTheUserChose) {
  auto event = kernel::Event::Create(*folder, app::kSetEventName, false);
  ASSERT_NE(event, nullptr);
  settings::AllOptions stored{};
  // Bits 0..16 switch on all 17 symbologies, and bit 31 belongs to none. Unticking id 0 must clear
  // bit 0 alone, giving 0x8001FFFE.
  stored.enabledSymbologies = 0x8001FFFF;
  stored.unused244 = 0x12345678;
  driver.settingsFile = stored;
  driver.decodeLearningMode = 3;
  // Steps are queued before Run(), which returns only when the program has ended. A failed
  // ASSERT_NE in here leaves just this lambda, not the test.
  frontEnd.Then([&](ui::Runtime& r) {
    EXPECT_TRUE(event->Wait(0));
    const ui::Hwnd host = r.FindWindow(kTitle);
    ASSERT_NE(host, ui::kNoWindow);
    EXPECT_TRUE(r.InputClick(resources::read_codes::SymbologyBox(0))) << r.LastInputError();
  });
  frontEnd.ThenInput([](ui::Runtime& r) { return r.InputOk(); });
  frontEnd.ThenAnswer(ui::IDYES);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(driver.ops(),
            (std::vector<std::string>{"SKVLoadConfigFileEx", "SKVGetDecodeLearningMode",
                                      "SKVGetAvailableOptions", "SKVSaveConfigFileEx",
                                      "SKVSetDecodeLearningMode", "SKVSetAllOptions"}));
  ASSERT_TRUE(driver.settingsFile.has_value());
  EXPECT_EQ(driver.settingsFile->enabledSymbologies, 0x8001FFFEu);
  EXPECT_EQ(driver.settingsFile->unused244, 0x12345678u);
  // Index 4 is the fifth call, SKVSetDecodeLearningMode, which must hand back the 3 read at load.
  EXPECT_EQ(driver.calls()[4].value, 3u);
}

}  // namespace
