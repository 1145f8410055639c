// The host window's procedure, alone over a recording window and as the real host window.

#include "app/host_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/apply_step.h"
#include "platform/shell/shell.h"
#include "tests/pages/session_fixture.h"

namespace {

using test_support::SessionFixture;

// The defaulted comparison lets EXPECT_EQ compare whole vectors, so order and count matter as well
// as content.
struct Posted {
  uint32_t message;
  uintptr_t wParam;
  bool operator==(const Posted&) const = default;
};

// An empty posted list means the procedure must post nothing, and quits tells whether it ends the
// message loop by itself.
struct HostCase {
  const char* name;
  uint32_t message;
  uintptr_t wParam;
  pages::SaveState saveState;
  std::vector<Posted> posted;
  bool quits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostCase.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

const HostCase kHostCases[] = {
    {"EscapePostsDestroy", ui::WM_KEYDOWN, 27, pages::SaveState::No, {{ui::WM_DESTROY, 0}}, false},
    {"EnterDoesNothing", ui::WM_KEYDOWN, 13, pages::SaveState::No, {}, false},
    {"LetterDoesNothing", ui::WM_KEYDOWN, 'A', pages::SaveState::QuestionOpen, {}, false},
    {"KeyUpOfEscapeDoesNothing", ui::WM_KEYUP, 27, pages::SaveState::No, {}, false},
    {"CancelModeWhileAsking",
     ui::WM_CANCELMODE,
     0,
     pages::SaveState::QuestionOpen,
     {{ui::WM_KEYDOWN, 27}},
     false},
    {"CancelModeBeforeAsking", ui::WM_CANCELMODE, 0, pages::SaveState::NotAsked, {}, false},
    {"CancelModeAfterYes", ui::WM_CANCELMODE, 0, pages::SaveState::Yes, {}, false},
    {"CancelModeAfterNo", ui::WM_CANCELMODE, 0, pages::SaveState::No, {}, false},
    {"DestroyQuits", ui::WM_DESTROY, 0, pages::SaveState::No, {}, true},
};

class HostWindowProc : public ::testing::TestWithParam<HostCase> {};

// The procedure is called directly but given the recorder's handle, so whatever it posts lands in
// seen. The recorder does not act on messages, so the chain stops after one step: WM_CANCELMODE
// during the question records key 27 and no WM_DESTROY.
TEST_P(HostWindowProc, PostsTheNextStepOfTheChain) {
  const HostCase& c = GetParam();
  SessionFixture f;
  std::vector<Posted> seen;
  ui::Runtime::WindowSpec hostSpec;
  hostSpec.className = u"recorder";
  hostSpec.title = u"recorder";
  hostSpec.proc = [&seen](ui::Hwnd, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    // WM_CREATE comes from creating the recorder, not from the procedure under test, and would
    // match no expected list.
    if (message != ui::WM_CREATE) {
      seen.push_back({message, wParam});
    }
    return 0;
  };
  const ui::Hwnd window = f.rt.CreateWindow(hostSpec);
  ASSERT_NE(window, ui::kNoWindow);
  f.apply.saveState = c.saveState;

  const ui::WindowProc host = app::MakeHostWindowProc(f.session);
  EXPECT_EQ(host(window, c.message, c.wParam, 0), 0);

  // A case that quits ends the loop itself; any other needs the step that quits, and the
  // harness fails the test when a step is left unrun or missing.
  if (!c.quits) {
    f.frontEnd.ThenQuit();
  }
  // Posted messages reach the recorder only while the loop turns, so seen is compared after it
  // ends.
  while (f.rt.RunOnce()) {
  }
  EXPECT_EQ(seen, c.posted);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, HostWindowProc, ::testing::ValuesIn(kHostCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Run stores the handle before entering the loop, so that steps running inside the loop can use
// host.
struct HostRun : SessionFixture {
  ui::Hwnd host = ui::kNoWindow;

  int Run() {
    ui::Runtime::WindowSpec hostSpec;
    hostSpec.className = app::kHostClassName;
    hostSpec.title = u"スキャナ設定ツール";
    hostSpec.style = app::kHostStyle;
    hostSpec.proc = app::MakeHostWindowProc(session);
    host = rt.CreateWindow(hostSpec);
    EXPECT_NE(host, ui::kNoWindow);
    return rt.RunMessageLoop();
  }
};

TEST(HostWindow, CreationGoesFullScreenAndClosingTheSheetEndsTheLoop) {
  HostRun r;
  // Checked after the run: expectations inside a step prove nothing if the step never ran.
  bool sheetSeen = false;
  r.frontEnd.Then([&](ui::Runtime& rt) {
    sheetSeen = r.Sheet() != ui::kNoWindow;
    EXPECT_EQ(rt.Shell(r.host).initDialog,
              shell::SHIDIF_FULLSCREENNOMENUBAR | shell::SHIDIF_EMPTYMENU);
    EXPECT_EQ(rt.Shell(r.host).fullScreen, 42u);
    EXPECT_EQ(rt.GetWindowRect(r.host),
              (ui::Rect{0, 0, shell::kScreenWidth, shell::kScreenHeight}));
    EXPECT_TRUE(rt.InputClose()) << rt.LastInputError();
  });
  EXPECT_EQ(r.Run(), 0);
  EXPECT_TRUE(sheetSeen);
}

TEST(HostWindow, CancelModeWhileTheQuestionIsOpenEndsTheProgramUnsaved) {
  HostRun r;
  r.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputOk(); });
  r.frontEnd.Then([&](ui::Runtime& rt) {
    ASSERT_EQ(r.apply.saveState, pages::SaveState::QuestionOpen);
    // Here the chain from the table cases runs in full: WM_CANCELMODE posts key 27, that posts
    // WM_DESTROY, and that quits. No answer to the question is queued, so one box and no save are
    // expected.
    rt.Post(r.host, ui::WM_CANCELMODE);
  });
  EXPECT_EQ(r.Run(), 0);
  EXPECT_EQ(r.frontEnd.boxes().size(), 1u);
  EXPECT_EQ(r.Count("SKVSaveConfigFileEx"), 0);
}

}  // namespace
