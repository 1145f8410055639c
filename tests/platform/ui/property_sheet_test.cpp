/*
 * Runs a three-page property sheet under a scripted front-end and checks which messages reach
 * which page, in what order, and how the pages' answers steer the sheet. A test sets the answers
 * and queues its steps first, then calls PropertySheet, which blocks while the steps run. The page
 * procedures append to one shared log, and steps empty it so that the next check sees only newer
 * messages. A test that runs the sheet in a runtime of its own also points `shown` at it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/platform/ui/test_windows.h"
#include "tests/support/sheet_pages.h"
#include "tests/support/step_front_end.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Log = std::vector<std::string>;

// Three pages whose answers a test sets; every message a page receives is logged as
// "<page> <message>".
class SheetTest : public ::testing::Test {
 protected:
  // What a page returns to the three notifications it can refuse; the defaults let everything
  // through. A nonzero killActive keeps the page showing, a nonzero queryCancel keeps the sheet
  // open, and PSNRET_INVALID_NOCHANGEPAGE as apply stops an OK.
  struct Answers {
    intptr_t killActive = 0;
    intptr_t apply = PSNRET_NOERROR;
    intptr_t queryCancel = 0;
  };

  SheetTest() {
    runtime.SetFrontEnd(&frontEnd);
    for (int i = 0; i < 3; ++i) {
      pages[i] = test_support::PageOf(kModule, kPageIds[i], PageProc(i));
    }
    // The header points at the fixture's own pages array, so a test can change a page or a header
    // field in place before the call. The leading 40 is the record size that PropertySheet checks.
    header = SheetHeader{40,
                         PSH_MAXIMIZE | PSH_USECALLBACK | PSH_PROPSHEETPAGE | PSH_USEICONID,
                         kNoWindow,
                         &kModule,
                         101,
                         u"Sheet",
                         3,
                         0,
                         pages.data(),
                         nullptr};
  }

  // Builds the procedure of one page. It logs the message, then asks onMessage, and falls back to
  // the page's entry in answers only when that gives zero. The answers are read as each message
  // arrives, so a step can change them while the sheet is open.
  WindowProc PageProc(int index) {
    return
        [this, index](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
          if (!PlatformsOwn(hwnd, message, wParam, lParam)) {
            log.push_back(std::to_string(index) + " " + Describe(message, wParam, lParam));
          }
          if (onMessage) {
            intptr_t result = onMessage(hwnd, message, wParam, lParam);
            if (result != 0) {
              return result;
            }
          }
          // Only for WM_NOTIFY is lParam a pointer to a NotifyHeader, so the cast below has to
          // stay behind this check.
          if (message != WM_NOTIFY) {
            return 0;
          }
          switch (reinterpret_cast<const NotifyHeader*>(lParam)->code) {
            case PSN_KILLACTIVE:
              return answers[index].killActive;
            case PSN_APPLY:
              return answers[index].apply;
            case PSN_QUERYCANCEL:
              return answers[index].queryCancel;
            default:
              return 0;
          }
        };
  }

  // A page is promised the messages the runtime sends it, in order. The platform's sheet also
  // sends notifications the runtime has no name for (the cancel's reset of every page) and,
  // going away, deactivates itself once hidden; the stand-in sends neither and no page here
  // answers them: on Windows the log leaves them out.
  bool PlatformsOwn([[maybe_unused]] Hwnd page, [[maybe_unused]] uint32_t message,
                    [[maybe_unused]] uintptr_t wParam, [[maybe_unused]] intptr_t lParam) const {
#ifdef _WIN32
    if (message == WM_NOTIFY) {
      return Describe(message, wParam, lParam) == "WM_NOTIFY ?";
    }
    // Only the deactivation of a page already hidden is dropped; one sent to a visible page, as
    // when a box opens over the sheet, stays in the log. The page has to be looked up in the
    // runtime that owns it, which is why `shown` must be current.
    return message == WM_ACTIVATE && wParam == WA_INACTIVE && !shown->Inspect(page).visible;
#else
    return false;
#endif
  }

  // The log since the last call.
  Log Take() {
    Log taken;
    taken.swap(log);
    return taken;
  }

  // Looks only at the fixture's own runtime, and gives kNoWindow when the active window is of
  // another kind, such as a message box.
  Hwnd Sheet() const {
    Hwnd active = runtime.ActiveWindow();
    return runtime.Inspect(active).kind == WindowKind::Sheet ? active : kNoWindow;
  }

  Runtime runtime{kModule};
  const Runtime* shown = &runtime;  // the runtime running the sheet
  test_support::StepFrontEnd frontEnd;
  std::array<PageSpec, 3> pages{};
  SheetHeader header{};
  std::array<Answers, 3> answers{};
  WindowProc onMessage;  // a nonzero answer overrides the page's
  Log log;
};

TEST_F(SheetTest, FirstShowAndPageChanges) {
  frontEnd
      .Then([this](Runtime& rt) {
        // Only the start page has received anything so far. The others get their first message
        // when their tab is chosen.
        EXPECT_THAT(Take(),
                    ElementsAre("0 WM_INITDIALOG", "0 PSN_SETACTIVE", "0 WM_ACTIVATE active"));
        Hwnd sheet = Sheet();
        ASSERT_NE(sheet, kNoWindow);
        WindowState state = rt.Inspect(sheet);
        EXPECT_EQ(state.title, u"Sheet");
        EXPECT_THAT(state.tabs, ElementsAre(u"P0", u"P1", u"P2"));
        EXPECT_EQ(state.currentPage, 0);
        EXPECT_EQ(state.iconId, 101);
        EXPECT_EQ(state.owner, kNoWindow);
        ASSERT_EQ(state.pages.size(), 3u);
        // A page's window is created on its first visit, so its slot holds kNoWindow until then.
        EXPECT_EQ(state.pages[1], kNoWindow);
        EXPECT_EQ(rt.GetParent(state.pages[0]), sheet);
        EXPECT_EQ(rt.GetParent(sheet), kNoWindow);
        EXPECT_EQ(rt.FindWindow(u"Sheet"), sheet);
        EXPECT_TRUE(rt.Inspect(state.pages[0]).visible);
        EXPECT_TRUE(rt.InputTab(2)) << rt.LastInputError();
      })
      .Then([this](Runtime& rt) {
        // The page being left is asked first, since it may refuse. Page 2 is new and gets
        // WM_INITDIALOG; the return to page 0 below brings none, because that page was hidden and
        // not destroyed.
        EXPECT_THAT(Take(), ElementsAre("0 PSN_KILLACTIVE", "2 WM_INITDIALOG", "2 PSN_SETACTIVE"));
        WindowState state = rt.Inspect(Sheet());
        EXPECT_EQ(state.currentPage, 2);
        EXPECT_FALSE(rt.Inspect(state.pages[0]).visible);
        EXPECT_TRUE(rt.Inspect(state.pages[2]).visible);
        EXPECT_TRUE(rt.InputTab(0));
      })
      .Then([this](Runtime& rt) {
        EXPECT_THAT(Take(), ElementsAre("2 PSN_KILLACTIVE", "0 PSN_SETACTIVE"));
        // Three pages give tabs 0 to 2, so 3 is refused with an error and the sheet stays on page
        // 0.
        EXPECT_FALSE(rt.InputTab(3));
        EXPECT_THAT(rt.LastInputError(), HasSubstr("no tab 3"));
        EXPECT_TRUE(rt.InputClose());
      });
  EXPECT_EQ(runtime.PropertySheet(header), 0);
  // The cancel query goes to the showing page alone, while each page that was created is
  // destroyed. Page 1 was never visited and so does not appear.
  EXPECT_THAT(Take(), ElementsAre("0 PSN_QUERYCANCEL", "0 WM_DESTROY", "2 WM_DESTROY"));
  EXPECT_TRUE(runtime.WindowStack().empty());
}

TEST_F(SheetTest, RefusedLeaveKeepsThePage) {
  answers[0].killActive = 1;
  frontEnd
      .Then([this](Runtime& rt) {
        Take();
        // The result is true although the page refuses to leave: it says that the input was
        // delivered, not that the page changed.
        EXPECT_TRUE(rt.InputTab(1));
        EXPECT_THAT(Take(), ElementsAre("0 PSN_KILLACTIVE"));
        WindowState state = rt.Inspect(Sheet());
        EXPECT_EQ(state.currentPage, 0);
        // The refusal comes before page 1 is created, so its slot is still empty.
        EXPECT_EQ(state.pages[1], kNoWindow);
        EXPECT_TRUE(rt.Inspect(state.pages[0]).visible);
      })
      .ThenInput([](Runtime& rt) { return rt.InputClose(); });
  // The close goes through although page 0 still refuses to be left, because cancelling depends on
  // queryCancel and not on killActive.
  EXPECT_EQ(runtime.PropertySheet(header), 0);
}

TEST_F(SheetTest, OkAppliesCreatedPagesInOrder) {
  struct Case {
    const char* name;
    std::vector<int> tabs;  // pages visited before OK; the last one is showing
    int staying;            // the page answering stay, or -1
    Log applies;
    bool closes;
  };
  // Applies go out in page order and not in the order of the visits: after tabs 2 and 1 they are
  // still 0, 1, 2. The first page that stays ends the round, so in the fourth case page 2 gets
  // nothing although it was created.
  const Case cases[] = {
      {"start page only", {}, -1, {"0 PSN_APPLY"}, true},
      {"all pages", {2, 1}, -1, {"0 PSN_APPLY", "1 PSN_APPLY", "2 PSN_APPLY"}, true},
      {"page never shown takes no part", {2}, -1, {"0 PSN_APPLY", "2 PSN_APPLY"}, true},
      {"a page stays, later ones get nothing", {1, 2}, 1, {"0 PSN_APPLY", "1 PSN_APPLY"}, false},
      {"the start page stays", {1}, 0, {"0 PSN_APPLY"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt(kModule);
    shown = &rt;
    test_support::StepFrontEnd steps;
    rt.SetFrontEnd(&steps);
    answers = {};
    if (c.staying >= 0) {
      answers[static_cast<size_t>(c.staying)].apply = PSNRET_INVALID_NOCHANGEPAGE;
    }
    int showing = c.tabs.empty() ? 0 : c.tabs.back();
    steps.Then([&](Runtime& r) {
      for (int tab : c.tabs) {
        EXPECT_TRUE(r.InputTab(tab));
      }
      Take();
      EXPECT_TRUE(r.InputOk()) << r.LastInputError();
      // The applies have been delivered by the time InputOk returns, so the same step can read
      // them.
      EXPECT_EQ(Take(), c.applies);
    });
    // A sheet that stayed open needs one more step to cancel it. PropertySheet then returns 0,
    // against 1 after a successful OK.
    if (!c.closes) {
      steps.Then([&](Runtime& r) {
        WindowState state = r.Inspect(r.ActiveWindow());
        EXPECT_EQ(state.kind, WindowKind::Sheet);
        // The page that stayed is not brought forward: in the last case page 0 refuses while page
        // 1 goes on showing.
        EXPECT_EQ(state.currentPage, showing);
        EXPECT_TRUE(r.Inspect(state.pages[static_cast<size_t>(showing)]).visible);
        EXPECT_TRUE(r.InputClose());
      });
    }
    EXPECT_EQ(rt.PropertySheet(header), c.closes ? 1 : 0);
    Take();
  }
}

TEST_F(SheetTest, CancelQueryFromTheButtonAndFromAPostedClose) {
  struct Case {
    const char* name;
    bool posted;
    intptr_t firstAnswer;
  };
  const Case cases[] = {
      {"button allowed", false, 0},
      {"button refused", false, 1},
      {"posted close allowed", true, 0},
      {"posted close refused", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt(kModule);
    shown = &rt;
    test_support::StepFrontEnd steps;
    rt.SetFrontEnd(&steps);
    answers = {};
    // The query goes to the page that is showing, so the answer is set for page 1 and the step
    // moves there first.
    answers[1].queryCancel = c.firstAnswer;
    steps.Then([&](Runtime& r) {
      EXPECT_TRUE(r.InputTab(1));
      Take();
      if (c.posted) {
        // As a page does after restoring the defaults.
        Hwnd page = r.Inspect(r.ActiveWindow()).pages[1];
        // The message is posted to the page's parent, which is the sheet, and leads to the same
        // query as the button.
        r.Post(r.GetParent(page), WM_CLOSE);
      } else {
        EXPECT_TRUE(r.InputClose());
      }
    });
    if (c.firstAnswer != 0) {
      steps.Then([&](Runtime& r) {
        EXPECT_EQ(r.Inspect(r.ActiveWindow()).kind, WindowKind::Sheet);
        // The first query was refused and the sheet is still open; with the answer changed, the
        // second close succeeds.
        answers[1].queryCancel = 0;
        EXPECT_TRUE(r.InputClose());
      });
    }
    EXPECT_EQ(rt.PropertySheet(header), 0);
    Log expected{"1 PSN_QUERYCANCEL"};
    if (c.firstAnswer != 0) {
      expected.push_back("1 PSN_QUERYCANCEL");
    }
    // Pages are destroyed in page order, and page 2 is missing because its tab was never chosen.
    expected.insert(expected.end(), {"0 WM_DESTROY", "1 WM_DESTROY"});
    EXPECT_EQ(Take(), expected);
  }
}

TEST_F(SheetTest, CallbackSeesTheTemplateAndTheVersionIsKept) {
  std::vector<std::pair<Hwnd, uint32_t>> calls;
  uint32_t styleSeen = 0;
  header.callback = [&](Hwnd hwnd, uint32_t message, intptr_t param) -> intptr_t {
    calls.emplace_back(hwnd, message);
    if (message == PSCB_PRECREATE) {
      auto* bytes = reinterpret_cast<unsigned char*>(param);
      // The template begins with its style as four bytes, lowest first. The top byte is widened to
      // unsigned before the shift, so that bit 31 is not shifted into the sign of an int.
      styleSeen = static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
                  static_cast<uint32_t>(bytes[3]) << 24;
      // Clears bit 7 of the top byte, which is bit 31 of the style and so WS_POPUP: a top byte of
      // 0x80 would become 0x00.
      bytes[3] &= 0x7F;
      return 0;
    }
    return message == PSCB_GETVERSION ? 526 : 0;
  };
  Hwnd sheet = kNoWindow;
  frontEnd.Then([&](Runtime& rt) {
    sheet = Sheet();
    WindowState state = rt.Inspect(sheet);
    EXPECT_EQ(state.style & WS_POPUP, 0u);
    EXPECT_EQ(state.style & WS_CAPTION, WS_CAPTION);
    // Putting WS_POPUP back gives the style the callback saw, which shows that the sheet was built
    // from the edited template and that no other bit changed.
    EXPECT_EQ(state.style | WS_POPUP, styleSeen);
    EXPECT_EQ(state.sheetVersion, 526);
    EXPECT_TRUE(rt.InputClose());
  });
  runtime.PropertySheet(header);
  EXPECT_NE(styleSeen & WS_POPUP, 0u);
  EXPECT_NE(styleSeen & DS_SETFONT, 0u);
  ASSERT_EQ(calls.size(), 2u);
  // The first call comes before there is a window and so carries kNoWindow; the second has the
  // handle of the finished sheet.
  EXPECT_EQ(calls[0], std::make_pair(kNoWindow, PSCB_PRECREATE));
  EXPECT_EQ(calls[1], std::make_pair(sheet, PSCB_GETVERSION));
}

TEST_F(SheetTest, MalformedHeadersAreRefused) {
  struct Case {
    const char* name;
    uint32_t headerSize, pageSize, flags;
    int templateId;
  };
  // Each case spoils one thing and leaves the rest valid. The page values go to the second page,
  // so a sheet that checked its pages only while creating them would already have started page 0.
  const Case cases[] = {
      {"header size", 39, 40, PSH_PROPSHEETPAGE | PSH_USECALLBACK, 301},
      {"page size", 40, 44, PSH_PROPSHEETPAGE | PSH_USECALLBACK, 301},
      {"pages not given as records", 40, 40, PSH_USECALLBACK, 301},
      {"missing template", 40, 40, PSH_PROPSHEETPAGE | PSH_USECALLBACK, 399},
  };
  bool called = false;
  header.callback = [&](Hwnd, uint32_t, intptr_t) -> intptr_t {
    called = true;
    return 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header and pages carry over between cases, so all four values are set each time to undo
    // what the previous case spoiled.
    header.size = c.headerSize;
    header.flags = c.flags;
    pages[1].size = c.pageSize;
    pages[1].templateId = c.templateId;
    // A refusal has to come before any effect: no callback, no message to a page and no window
    // left on the stack.
    EXPECT_EQ(runtime.PropertySheet(header), -1);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(runtime.WindowStack().empty());
  }
}

// A box opened over the sheet keeps apply away from the pages and deactivates the sheet.
TEST_F(SheetTest, MessageBoxOverTheSheet) {
  for (bool ownedByPage : {false, true}) {
    SCOPED_TRACE(ownedByPage ? "owned by the page" : "owned by the sheet");
    Runtime rt(kModule);
    shown = &rt;
    test_support::StepFrontEnd steps;
    rt.SetFrontEnd(&steps);
    onMessage = [&](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
      if (message == WM_COMMAND && LowWord(wParam) == kPageButton) {
        rt.MessageBox(ownedByPage ? hwnd : rt.GetParent(hwnd), u"question", u"Sheet",
                      MB_YESNO | MB_ICONEXCLAMATION);
      }
      return 0;
    };
    steps
        .Then([&](Runtime& r) {
          Take();
          EXPECT_TRUE(r.InputClick(kPageButton)) << r.LastInputError();
        })
        .Then([&](Runtime& r) {
          EXPECT_THAT(Take(), ElementsAre("0 WM_COMMAND 21 0", "0 WM_ACTIVATE inactive"));
          // The box is the active window now, so the sheet is taken from the bottom of the stack.
          Hwnd sheet = r.WindowStack().front();
          Hwnd page = r.Inspect(sheet).pages[0];
          // Whichever window owns the box, both the sheet and its page are disabled, so the checks
          // are the same for both rounds.
          EXPECT_FALSE(r.IsWindowEnabled(sheet));
          EXPECT_FALSE(r.IsWindowEnabled(page));
          EXPECT_FALSE(r.InputOk());
          EXPECT_THAT(r.LastInputError(), HasSubstr("message box"));
          EXPECT_FALSE(r.InputClose());
          EXPECT_FALSE(r.InputTab(1));
          EXPECT_TRUE(Take().empty()) << "input reached a page under the box";
          EXPECT_TRUE(r.InputAnswer(IDNO));
          EXPECT_FALSE(r.InputAnswer(IDNO)) << "a box takes one answer";
        })
        .Then([&](Runtime& r) {
          EXPECT_THAT(Take(), ElementsAre("0 WM_ACTIVATE active"));
          EXPECT_TRUE(r.IsWindowEnabled(r.Inspect(r.ActiveWindow()).pages[0]));
          // The OK refused under the box is accepted once the box is gone, and it is the only one
          // to reach the page as PSN_APPLY.
          EXPECT_TRUE(r.InputOk()) << r.LastInputError();
        });
    EXPECT_EQ(rt.PropertySheet(header), 1);
    EXPECT_THAT(Take(), ElementsAre("0 PSN_APPLY", "0 WM_DESTROY"));
    ASSERT_EQ(steps.boxes().size(), 1u);
    EXPECT_EQ(steps.boxes()[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
  }
  // The handler holds references to the loop's own variables, which no longer exist, so it must
  // not outlive the loop.
  onMessage = nullptr;
}

// A quit posted while a box is open over the sheet ends the box, the sheet and the main loop.
TEST_F(SheetTest, QuitEndsEveryLoop) {
  int boxResult = 0;
  // Starts at a value that differs from the expected 0, so the check below shows that
  // PropertySheet did return.
  intptr_t sheetResult = -5;
  onMessage = [&](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    if (message == WM_COMMAND && LowWord(wParam) == kPageButton) {
      boxResult = runtime.MessageBox(hwnd, u"failed", u"Cap", MB_OK | MB_ICONHAND);
    }
    return 0;
  };
  Hwnd host = runtime.CreateWindow(
      {u"Host",
       u"Sheet",
       WS_VISIBLE,
       {},
       kNoWindow,
       [&](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
         // The sheet is opened from inside the host's procedure, so three loops are nested when
         // the quit arrives: the main loop, the sheet's and the box's.
         if (message == WM_USER) {
           sheetResult = runtime.PropertySheet(header);
           return 0;
         }
         return runtime.DefWindowProc(hwnd, message, wParam, lParam);
       }});
  ASSERT_NE(host, kNoWindow);
  // Posted before the loop starts, so that the main loop delivers it and the sheet opens within
  // that loop.
  runtime.Post(host, WM_USER);
  frontEnd.ThenInput([](Runtime& rt) { return rt.InputClick(kPageButton); }).ThenQuit(3);
  EXPECT_EQ(runtime.RunMessageLoop(), 3);
  EXPECT_EQ(boxResult, IDCANCEL);
  // A sheet ended by a quit gives the same 0 as a cancelled one, while the quit's own code 3 comes
  // out of the main loop.
  EXPECT_EQ(sheetResult, 0);
  EXPECT_THAT(runtime.WindowStack(), ElementsAre(host));
  // The host has the same title as the sheet, so finding the host by it fits with the sheet being
  // gone. The quit ends the loops but does not destroy the host.
  EXPECT_EQ(runtime.FindWindow(u"Sheet"), host);
}

}  // namespace
}  // namespace ui_test
