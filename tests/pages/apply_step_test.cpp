// The apply protocol over a real sheet: the Read codes page and small editing pages that run the
// shared apply step with their own hooks.

#include "pages/apply_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pages/read_codes.h"
#include "pages/shared_page.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/input_steps.h"
#include "tests/support/session_sheet.h"
#include "tests/support/sheet_pages.h"

namespace {

using test_support::Close;
using test_support::Ok;
using test_support::SessionFixture;
using test_support::Step;
using test_support::Tab;

// ReadCodes is the real page. Editing, Refusing and Short run the shared steps with small hooks or
// none, while StayOnce leaves the shared steps alone and only decides whether the sheet may close.
enum class Kind { ReadCodes, Editing, Refusing, Short, StayOnce };

// A page of the test sheet; every apply it receives goes into the log.
struct Harness : SessionFixture {
  // Entries appear in the order things happen, with the page's index as the digit, so comparing
  // the whole vector checks both which pages took part and their sequence.
  std::vector<std::string> log;
  std::vector<pages::SaveState> statesAtApply;

  // Builds the page's own procedure first and then wraps it in a recorder. Both lambdas may hold
  // this, so the harness must outlive the sheet and must not be moved while it runs.
  ui::WindowProc Proc(Kind kind, int index) {
    ui::WindowProc inner;
    // The counter is shared because std::function copies its lambda: copies must count down
    // together, and a plain captured int could not be changed in a non-mutable lambda. Each Proc
    // call makes a fresh one, so pages do not affect each other.
    auto stays = std::make_shared<int>(1);
    switch (kind) {
      case Kind::ReadCodes:
        inner = pages::MakeReadCodesPage(session);
        break;
      case Kind::Editing:
      case Kind::Refusing:
        inner = [this, kind, index](ui::Hwnd page, uint32_t message, uintptr_t,
                                    intptr_t lParam) -> intptr_t {
          // The message is tested first because lParam refers to a notification only under
          // WM_NOTIFY. For other messages it means something else and must not be handed to
          // NotifyCode.
          if (message != ui::WM_NOTIFY || pages::NotifyCode(lParam) != ui::PSN_APPLY) {
            return 0;
          }
          pages::PageHooks hooks;
          const std::string n = std::to_string(index);
          // The hook copies the index text, so it does not depend on the local string. A "read"
          // entry in the log shows that the step got as far as reading the page back.
          hooks.readBack = [this, n] { log.push_back("read" + n); };
          if (kind == Kind::Refusing) {
            // Returning false makes the step end with 2, logged as "1->2" for page 1. No "read1"
            // is expected there, so validation has to stop the step before the read-back.
            hooks.validate = [this, n] {
              log.push_back("refuse" + n);
              return false;
            };
          }
          return static_cast<intptr_t>(pages::RunApplyStep(session, page, hooks));
        };
        break;
      case Kind::Short:
        inner = [this](ui::Hwnd page, uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
          if (message != ui::WM_NOTIFY || pages::NotifyCode(lParam) != ui::PSN_APPLY) {
            return 0;
          }
          return static_cast<intptr_t>(pages::RunShortApplyStep(session, page));
        };
        break;
      case Kind::StayOnce:
        // Keeps the sheet open after the first confirmation, so that a second one can come.
        inner = [stays](ui::Hwnd, uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
          if (message != ui::WM_NOTIFY || pages::NotifyCode(lParam) != ui::PSN_APPLY) {
            return 0;
          }
          // The counter starts at 1: the first apply sees 1 > 0 and returns 2, which keeps the
          // sheet open, and the next sees 0 > 0 and returns 0, which lets it close.
          return (*stays)-- > 0 ? ui::PSNRET_INVALID_NOCHANGEPAGE : ui::PSNRET_NOERROR;
        };
        break;
    }
    return [this, inner, kind, index](ui::Hwnd page, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam) -> intptr_t {
      const bool apply = message == ui::WM_NOTIFY && pages::NotifyCode(lParam) == ui::PSN_APPLY;
      if (apply) {
        // Taken before the inner procedure runs, since the apply step itself may change the state,
        // for example by asking the question.
        statesAtApply.push_back(apply_.saveState);
        log.push_back("apply" + std::to_string(index));
      }
      // Remembering the count limits the search below to driver calls made during this message.
      // Otherwise a save by an earlier page would be credited to this one.
      const size_t callsBefore = driver.calls().size();
      const intptr_t result = inner(page, message, wParam, lParam);
      if (apply) {
        // An editing page's save that ended its apply well.
        const auto& calls = driver.calls();
        const bool saved = std::any_of(
            calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end(),
            [](const test_support::DriverCall& call) { return call.op == "SKVSaveConfigFileEx"; });
        // A failed save is recorded as a driver call too, so the result is checked as well. Read
        // codes saves never produce a "saved" entry; they show up only in the total count of
        // saves.
        if (kind == Kind::Editing && saved && result == ui::PSNRET_NOERROR) {
          log.push_back("saved" + std::to_string(index));
        }
        // Written after the inner procedure returns, so a page's hook entries lie between its
        // "apply" entry and this one. 0 means the apply was accepted, 2 that the page keeps the
        // sheet open.
        log.push_back(std::to_string(index) + "->" + std::to_string(result));
      }
      return result;
    };
  }

  // Runs a sheet of these pages with saveState as the sheet's set-up leaves it.
  intptr_t RunSheet(const std::vector<Kind>& kinds) {
    std::vector<ui::PageSpec> specs;
    for (size_t i = 0; i < kinds.size(); ++i) {
      // The position in kinds picks the template, the tab number and the digit in the log, so a
      // case may not list more pages than there are templates.
      specs.push_back(test_support::PageOf(session.instance, test_support::kSheetTemplates[i],
                                           Proc(kinds[i], static_cast<int>(i))));
    }
    return test_support::RunSessionSheet(session, specs);
  }

  // A second name for the fixture's apply state. Proc's recorder has a local bool called apply
  // that hides the inherited member, so it reaches the state through this one.
  pages::ApplyState& apply_ = apply;
};

// Holds what the user can read in a box. Who owns the box is checked in AnswerOwned, while the box
// is still open.
struct Box {
  std::u16string text;
  std::u16string caption;
  uint32_t flags;
};

const Box kQuestion{u"ini ファイルを保存しますか？", u"スキャナ設定ツール", 52};
const Box kWriteFailed{u"設定内容の書き込みに失敗しました", u"スキャナ設定", 16};

Step Answer(int answer) {
  return [answer](ui::Runtime& rt) {
    // While the question is open, neither the sheet's OK nor its tabs reach a page.
    EXPECT_FALSE(rt.InputOk());
    EXPECT_FALSE(rt.InputTab(0));
    // The qualifier matters: a plain Answer would name this very function and recurse without end.
    test_support::Answer(answer)(rt);
  };
}

struct ApplyCase {
  const char* name;
  std::vector<Kind> pages;
  // May be null, which leaves the function empty; the test checks for that before calling it.
  std::function<void(Harness&)> setUp;  // before the sheet
  // A function rather than a ready list, because the steps refer to the harness, which is created
  // anew for each case.
  std::function<std::vector<Step>(Harness&)> steps;
  std::vector<Box> boxes;
  std::vector<std::string> log;
  // Counts failed calls as well as successful ones, and those of the Read codes page, which the
  // log does not show.
  int saves;  // SKVSaveConfigFileEx calls
  pages::SaveState saveStateAfter;
  int32_t defaultsAfter;
  intptr_t sheetResult;  // 1 closed by OK
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ApplyCase. Failure messages then show the case's name instead of raw bytes.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyProtocol : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyProtocol, Runs) {
  const ApplyCase& c = GetParam();
  Harness h;
  if (c.setUp) {
    c.setUp(h);
  }
  // The steps are queued before RunSheet, because that call returns only with the sheet's final
  // result.
  h.frontEnd.ThenEach(c.steps(h));
  EXPECT_EQ(h.RunSheet(c.pages), c.sheetResult);

  // This has to be an ASSERT: the loop indexes the seen boxes by the expected count and would run
  // past the end if fewer had appeared.
  ASSERT_EQ(h.frontEnd.boxes().size(), c.boxes.size());
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    const auto& seen = h.frontEnd.boxes()[i];
    EXPECT_EQ(seen.text, c.boxes[i].text) << i;
    EXPECT_EQ(seen.caption, c.boxes[i].caption) << i;
    EXPECT_EQ(seen.flags, c.boxes[i].flags) << i;
  }
  EXPECT_EQ(h.log, c.log);
  EXPECT_EQ(h.Count("SKVSaveConfigFileEx"), c.saves);
  EXPECT_EQ(h.apply.saveState, c.saveStateAfter);
  EXPECT_EQ(h.apply.defaultsJustRestored, c.defaultsAfter);
  // No apply ever reaches a page while the question is open, so the wait for it never runs.
  for (pages::SaveState state : h.statesAtApply) {
    EXPECT_NE(state, pages::SaveState::QuestionOpen);
  }
}

// Checks who owns the open box, from inside the step that answers it.
Step AnswerOwned(Harness& h, int answer, bool bySheet, int pageIndex) {
  return [&h, answer, bySheet, pageIndex](ui::Runtime& rt) {
    // The windows are looked up when the step runs, since the box exists only then. A failed
    // ASSERT leaves just this step, with the box unanswered.
    const ui::WindowState box = rt.Inspect(rt.ActiveWindow());
    ASSERT_EQ(box.kind, ui::WindowKind::MessageBox);
    // With bySheet true the page index is not used, so the value passed for it in those cases has
    // no effect.
    EXPECT_EQ(box.owner, bySheet ? h.Sheet() : h.Page(pageIndex));
    Answer(answer)(rt);
  };
}

const ApplyCase kApplyCases[] = {
    {.name = "YesSavesOncePerTakingPage",
     .pages = {Kind::ReadCodes, Kind::Editing, Kind::Editing},
     .setUp = nullptr,
     .steps =
         [](Harness& h) {
           // A page must have been shown to receive the apply, hence both tabs. One answer serves
           // all three pages, giving one save each: 3 in total, of which the log names two.
           return std::vector<Step>{Tab(1), Tab(2), Ok(), AnswerOwned(h, ui::IDYES, true, 0)};
         },
     .boxes = {kQuestion},
     .log = {"apply0", "0->0", "apply1", "read1", "saved1", "1->0", "apply2", "read2", "saved2",
             "2->0"},
     .saves = 3,
     .saveStateAfter = pages::SaveState::Yes,
     .defaultsAfter = 0,
     .sheetResult = 1},
    {.name = "NoSavesNothingNowOrLater",
     .pages = {Kind::ReadCodes, Kind::Editing, Kind::StayOnce},
     .setUp = nullptr,
     .steps =
         [](Harness& h) {
           // The first OK ends with page 2 returning 2, so the sheet stays open for the last OK.
           // No answer step follows that one, and the single expected box proves that No is
           // remembered. Page 1 does not even read back.
           return std::vector<Step>{Tab(1), Tab(2), Ok(), AnswerOwned(h, ui::IDNO, true, 0), Ok()};
         },
     .boxes = {kQuestion},
     .log = {"apply0", "0->0", "apply1", "1->0", "apply2", "2->2", "apply0", "0->0", "apply1",
             "1->0", "apply2", "2->0"},
     .saves = 0,
     .saveStateAfter = pages::SaveState::No,
     .defaultsAfter = 0,
     .sheetResult = 1},
    {.name = "SecondConfirmationDoesNotAskAgain",
     .pages = {Kind::ReadCodes, Kind::Editing, Kind::StayOnce},
     .setUp = nullptr,
     .steps =
         [](Harness& h) {
           // Two pages save in each of two rounds, which makes 4. A second question would break
           // both the box count and the step order, as nothing here would answer it.
           return std::vector<Step>{Tab(1), Tab(2), Ok(), AnswerOwned(h, ui::IDYES, true, 0), Ok()};
         },
     .boxes = {kQuestion},
     .log =  // The Read codes page keeps its token after its first save; both pages save again.
     {"apply0", "0->0", "apply1", "read1", "saved1", "1->0", "apply2", "2->2", "apply0", "0->0",
      "apply1", "read1", "saved1", "1->0", "apply2", "2->0"},
     .saves = 4,
     .saveStateAfter = pages::SaveState::Yes,
     .defaultsAfter = 0,
     .sheetResult = 1},
    {.name = "FailingSaveKeepsThePageAndRetriesWithoutAsking",
     .pages = {Kind::ReadCodes, Kind::Editing},
     .setUp = [](Harness& h) { h.driver.Script("SKVSaveConfigFileEx", {-1}); },
     .steps =
         [](Harness& h) {
           // The scripted -1 fails the first save, so page 0 shows a box owned by itself and
           // returns 2, and page 1 gets no apply in that round. The second OK saves both pages: 1
           // failed + 2 good = 3 calls.
           return std::vector<Step>{Tab(1), Ok(), AnswerOwned(h, ui::IDYES, true, 0),
                                    AnswerOwned(h, ui::IDOK, false, 0), Ok()};
         },
     .boxes = {kQuestion, kWriteFailed},
     .log = {"apply0", "0->2", "apply0", "0->0", "apply1", "read1", "saved1", "1->0"},
     .saves = 3,
     .saveStateAfter = pages::SaveState::Yes,
     .defaultsAfter = 0,
     .sheetResult = 1},
    {.name = "RefusingValidateStaysAfterTheQuestion",
     .pages = {Kind::ReadCodes, Kind::Refusing},
     .setUp = nullptr,
     .steps =
         [](Harness& h) {
           // Another symbology page took the token.
           return std::vector<Step>{Tab(1),
                                    [&h](ui::Runtime&) { h.symbology.readCodesSavesOnApply = 0; },
                                    Ok(), AnswerOwned(h, ui::IDYES, true, 0), Close()};
         },
     .boxes = {kQuestion},
     .log = {"apply0", "0->0", "apply1", "refuse1", "1->2"},
     .saves = 0,
     .saveStateAfter = pages::SaveState::Yes,
     .defaultsAfter = 0,
     .sheetResult = 0},
    {.name = "DefaultsJustRestoredSavesNothingButTheShortStepAsks",
     .pages = {Kind::ReadCodes, Kind::Editing, Kind::Short},
     .setUp = nullptr,
     .steps =
         [](Harness& h) {
           // The flag is set after the tabs and just before OK. Although the answer is Yes, no
           // "read1" and no save are expected, and the flag must be back at 0 afterwards.
           return std::vector<Step>{Tab(1), Tab(2),
                                    [&h](ui::Runtime&) { h.apply.defaultsJustRestored = 1; }, Ok(),
                                    AnswerOwned(h, ui::IDYES, true, 2)};
         },
     .boxes = {kQuestion},
     .log = {"apply0", "0->0", "apply1", "1->0", "apply2", "2->0"},
     .saves = 0,
     .saveStateAfter = pages::SaveState::Yes,
     .defaultsAfter = 0,
     .sheetResult = 1},
    {.name = "PageNeverShownTakesNoPart",
     .pages = {Kind::ReadCodes, Kind::Editing, Kind::Editing},
     .setUp = nullptr,
     .steps =
         [](Harness& h) {
           // Going straight to tab 2 leaves page 1 unshown, so it has no log entries at all. Pages
           // 0 and 2 account for the 2 saves.
           return std::vector<Step>{Tab(2), Ok(), AnswerOwned(h, ui::IDYES, true, 0)};
         },
     .boxes = {kQuestion},
     .log = {"apply0", "0->0", "apply2", "read2", "saved2", "2->0"},
     .saves = 2,
     .saveStateAfter = pages::SaveState::Yes,
     .defaultsAfter = 0,
     .sheetResult = 1},
    {.name = "ReadCodesSavesWhenItHoldsTheToken",
     .pages = {Kind::ReadCodes, Kind::Editing},
     .setUp = nullptr,
     .steps =
         [](Harness& h) {
           // With no tab step only page 0 is shown. Its save is visible in the count of 1 alone.
           return std::vector<Step>{Ok(), AnswerOwned(h, ui::IDYES, true, 0)};
         },
     .boxes = {kQuestion},
     .log = {"apply0", "0->0"},
     .saves = 1,
     .saveStateAfter = pages::SaveState::Yes,
     .defaultsAfter = 0,
     .sheetResult = 1},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so new cases must follow that.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyProtocol, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The sheet keeps applies away while the question is open, but a page that met it anyway must
// not wait for ever: nobody on this one thread could answer. It saves nothing and leaves the
// question to settle the state.
TEST(ApplyProtocolWait, AQuestionStillOpenEndsTheWaitWithoutSaving) {
  Harness h;
  // The state is changed from a step, once the sheet is running, so that the sheet's own set-up
  // cannot overwrite it.
  h.frontEnd.Then([&h](ui::Runtime&) { h.apply.saveState = pages::SaveState::QuestionOpen; })
      .Then(Ok());
  EXPECT_EQ(h.RunSheet({Kind::Editing}), 1);
  EXPECT_TRUE(h.frontEnd.boxes().empty());
  // The missing "read0" shows that the step gave up before reading the page back, and the result 0
  // lets the sheet close normally.
  EXPECT_EQ(h.log, (std::vector<std::string>{"apply0", "0->0"}));
  EXPECT_EQ(h.Count("SKVSaveConfigFileEx"), 0);
  EXPECT_EQ(h.apply.saveState, pages::SaveState::QuestionOpen);
}

}  // namespace
