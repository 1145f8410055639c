/*
 * Checks how the runtime runs modal dialogs and message boxes, how their controls take input, and
 * how a module looks up its resources. A modal call returns once its window has ended, so a test
 * first queues steps on the front-end and then makes the call; the steps run in order from inside
 * it, while the window is up. What the dialog procedure receives goes into a log, compared after
 * the call. The queue therefore has to lead to an end: a step calling EndDialog, an input the
 * procedure answers with it, or a quit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/test_windows.h"
#include "tests/support/step_front_end.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A dialog run with a step front-end, recording what its procedure receives.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest() { runtime.SetFrontEnd(&frontEnd); }

  // Blocks until the dialog has ended and returns its result. Steps and onMessage must be set
  // before the call, because nothing after it runs while the dialog is open.
  intptr_t Run(Hwnd owner = kNoWindow, intptr_t param = 0) {
    return runtime.DialogBox(
        kDialogId, owner,
        [this](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
          // Recorded before onMessage runs, since the handler may open a message box or end the
          // dialog; the log then still has the messages in the order they arrived.
          Record(log, message, wParam, lParam);
          if (message == WM_INITDIALOG) {
            initParam = lParam;
          }
          // A test that sets no handler answers 0 to every message, which leaves the handling to
          // the runtime.
          if (onMessage) {
            return onMessage(hwnd, message, wParam, lParam);
          }
          return 0;
        },
        param);
  }

  Runtime runtime{kModule};
  test_support::StepFrontEnd frontEnd;
  std::vector<std::string> log;
  intptr_t initParam = 0;
  WindowProc onMessage;
};

TEST_F(DialogTest, CreatesControlsFromTheTemplateAndEndsWithEndDialog) {
  Hwnd owner = runtime.CreateWindow({u"Host", u"Host", WS_VISIBLE, {}, kNoWindow, nullptr});
  onMessage = [this](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    if (message == WM_COMMAND && LowWord(wParam) == kButton) {
      runtime.EndDialog(hwnd, 42);
    }
    return 0;
  };
  // Capturing locals by reference works because the step runs inside Run below, before this test
  // body returns.
  frontEnd.Then([&](Runtime& rt) {
    Hwnd dialog = rt.ActiveWindow();
    WindowState state = rt.Inspect(dialog);
    EXPECT_EQ(state.kind, WindowKind::Dialog);
    EXPECT_EQ(state.title, u"Dialog");
    EXPECT_EQ(state.owner, owner);
    EXPECT_EQ(rt.GetParent(dialog), owner);
    EXPECT_FALSE(rt.IsWindowEnabled(owner));
    // The stack lists the lower window first, so the dialog comes after its owner.
    EXPECT_THAT(rt.WindowStack(), ElementsAre(owner, dialog));
    ASSERT_EQ(state.controls.size(), kDialogControls.size());
    // The indexes are positions in kDialogControls, not control ids: 0 is the check box, 1 the
    // button, 3 the edit field, 5 the label and 6 the hidden check box. Reordering the template
    // breaks them.
    EXPECT_EQ(state.controls[0].text, u"Enable");
    EXPECT_EQ(state.controls[1].text, u"Go");
    EXPECT_EQ(state.controls[3].text, u"");  // edit fields start empty
    EXPECT_EQ(state.controls[5].text, u"Hello");
    EXPECT_TRUE(state.controls[0].visible);
    EXPECT_FALSE(state.controls[6].visible);
    // UDS_AUTOBUDDY pairs the up-down with the control just before it in the template, the edit
    // field at index 3. The range end of 100 is expected without any SetUpDownRange call.
    EXPECT_EQ(state.controls[4].buddyIndex, 3);
    EXPECT_EQ(state.controls[4].position, 0);
    EXPECT_EQ(state.controls[4].high, 100);
    EXPECT_EQ(state.controls[2].selection, -1);
    // The template does hold a control with kNoControlId, but that id marks a control that cannot
    // be addressed, so the lookup must fail as it does for 999.
    EXPECT_FALSE(rt.HasControl(dialog, kNoControlId));
    EXPECT_FALSE(rt.HasControl(dialog, 999));
    // This click is what ends the dialog: it sends WM_COMMAND with id 11, and the handler above
    // answers with EndDialog and 42.
    EXPECT_TRUE(rt.InputClick(kButton)) << rt.LastInputError();
  });
  EXPECT_EQ(Run(owner, 77), 42);
  EXPECT_EQ(initParam, 77);
  EXPECT_THAT(log, ElementsAre("WM_INITDIALOG", "WM_COMMAND 11 0", "WM_DESTROY"));
  // The owner was disabled while the dialog was up and must be usable again by the time DialogBox
  // returns.
  EXPECT_TRUE(runtime.IsWindowEnabled(owner));
  EXPECT_THAT(runtime.WindowStack(), ElementsAre(owner));
}

TEST_F(DialogTest, MissingTemplateGivesMinusOne) {
  // No template has id 999, so the call fails before a window exists; the null procedure and the
  // missing steps do not matter.
  EXPECT_EQ(runtime.DialogBox(999, kNoWindow, nullptr, 0), -1);
  EXPECT_TRUE(runtime.WindowStack().empty());
}

TEST_F(DialogTest, CloseRequest) {
  struct Case {
    const char* name;
    intptr_t closeAnswer;  // what the procedure answers to WM_CLOSE
    intptr_t endOnClose;   // -1: the procedure does not end the dialog itself
    // Also picks the steps: 5 marks the case whose dialog survives WM_CLOSE and needs a second
    // step to end it.
    intptr_t expected;
  };
  const Case cases[] = {
      {"not handled ends with cancel", 0, -1, IDCANCEL},
      {"own end keeps its result", 0, 7, 7},
      {"handled keeps the dialog open", 1, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh runtime and front-end for each case keep a leftover step or message from reaching
    // the next one.
    Runtime rt(kModule);
    test_support::StepFrontEnd steps;
    rt.SetFrontEnd(&steps);
    steps.Then([](Runtime& r) { r.Post(r.ActiveWindow(), WM_CLOSE); });
    // With an answer of 1 the runtime takes the close as handled and the dialog stays open, so
    // without this step nothing would end it. In the other two cases the dialog is already gone
    // after the first step.
    if (c.expected == 5) {
      steps.Then([](Runtime& r) { r.EndDialog(r.ActiveWindow(), 5); });
    }
    intptr_t result = rt.DialogBox(
        kDialogId, kNoWindow,
        [&](Hwnd hwnd, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
          if (message != WM_CLOSE) {
            return 0;
          }
          if (c.endOnClose >= 0) {
            // In the second case the procedure ends the dialog with 7 and still answers 0. The
            // default handling of that 0 must not replace the 7 with IDCANCEL.
            rt.EndDialog(hwnd, c.endOnClose);
          }
          return c.closeAnswer;
        },
        0);
    EXPECT_EQ(result, c.expected);
  }
}

// A quit ends a dialog through its close request, as any way out does; the quit goes on to the
// loops below, and a box the close opens is ended by it too.
TEST_F(DialogTest, QuitSendsTheCloseRequestFirst) {
  int boxResult = 0;
  onMessage = [&](Hwnd hwnd, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    if (message == WM_CLOSE) {
      // Opens a second modal loop inside the handling of WM_CLOSE. No step answers the box, so it
      // returns only because the pending quit ends it, with IDCANCEL although MB_OK offers no such
      // button.
      boxResult = runtime.MessageBox(hwnd, u"not put back", u"Cap", MB_OK | MB_ICONHAND);
    }
    return 0;
  };
  frontEnd.ThenQuit(3);
  // The dialog's result is IDCANCEL, not the quit code 3, which is meant for the main loop. The
  // log holds a single WM_CLOSE, so the quit that is still pending does not ask again.
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_THAT(log, ElementsAre("WM_INITDIALOG", "WM_CLOSE", "WM_DESTROY"));
  ASSERT_EQ(frontEnd.boxes().size(), 1u);
  EXPECT_EQ(boxResult, IDCANCEL);
  EXPECT_FALSE(runtime.RunOnce());  // the quit is still there for the main loop
}

TEST_F(DialogTest, KeysReachTheDialogButNotThroughAMessageBox) {
  onMessage = [this](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    if (message == WM_KEYDOWN && wParam == 229) {
      // Blocks inside the key's handler. The third step below runs during this call, and EndDialog
      // is reached only after that step has answered the box.
      runtime.MessageBox(hwnd, u"busy", u"Cap", MB_OK);
      runtime.EndDialog(hwnd, 1);
    }
    return 0;
  };
  frontEnd.ThenInput([](Runtime& rt) { return rt.InputKeyUp(27); })
      .ThenInput([](Runtime& rt) { return rt.InputKeyDown(229); })
      .Then([](Runtime& rt) {
        // The box is on top now, so key 230 is refused, and its absence from the log below shows
        // that it did not slip through to the dialog.
        EXPECT_FALSE(rt.InputKeyDown(230));
        EXPECT_THAT(rt.LastInputError(), HasSubstr("message box"));
        EXPECT_FALSE(rt.InputClick(kButton));
        EXPECT_TRUE(rt.InputAnswer(IDOK)) << rt.LastInputError();
      });
  EXPECT_EQ(Run(), 1);
  EXPECT_THAT(log, ElementsAre("WM_INITDIALOG", "WM_KEYUP 27", "WM_KEYDOWN 229", "WM_DESTROY"));
  ASSERT_EQ(frontEnd.boxes().size(), 1u);
  EXPECT_EQ(frontEnd.boxes()[0].text, u"busy");
  EXPECT_EQ(frontEnd.boxes()[0].caption, u"Cap");
  // The dialog's handle was not kept, so the test can only tell that the box had an owner.
  EXPECT_NE(frontEnd.boxes()[0].owner, kNoWindow);
}

TEST_F(DialogTest, OkAndCloseAreTheCommandsOneAndTwo) {
  onMessage = [this](Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    if (message == WM_COMMAND && LowWord(wParam) == IDCANCEL) {
      runtime.EndDialog(hwnd, 9);
    }
    return 0;
  };
  // The template has no controls with ids 1 and 2, yet both inputs arrive as WM_COMMAND. The
  // handler ignores the first, so the dialog stays open for the second, which it ends with 9.
  // Closing by input sends no WM_CLOSE here.
  frontEnd.ThenInput([](Runtime& rt) { return rt.InputOk(); }).ThenInput([](Runtime& rt) {
    return rt.InputClose();
  });
  EXPECT_EQ(Run(), 9);
  EXPECT_THAT(log, ElementsAre("WM_INITDIALOG", "WM_COMMAND 1 0", "WM_COMMAND 2 0", "WM_DESTROY"));
}

TEST_F(DialogTest, ControlInput) {
  frontEnd.Then([this](Runtime& rt) {
    Hwnd dialog = rt.ActiveWindow();
    // Filling the list from code sends the procedure nothing; the log at the end holds just the
    // two clicks and the selection.
    rt.ListAppend(dialog, kList, u"one");
    rt.ListAppend(dialog, kList, u"two");

    // An automatic check box flips by itself at each click, without help from the procedure, and
    // still reports both clicks as WM_COMMAND 10 0.
    EXPECT_TRUE(rt.InputClick(kCheck));
    EXPECT_TRUE(rt.IsButtonChecked(dialog, kCheck));
    EXPECT_TRUE(rt.InputClick(kCheck));
    EXPECT_FALSE(rt.IsButtonChecked(dialog, kCheck));
    // Logged as WM_COMMAND 12 1: the id, then the notification code for a changed selection. The
    // list's text follows the selected entry.
    EXPECT_TRUE(rt.InputSelect(kList, 1));
    EXPECT_EQ(rt.ListSelection(dialog, kList), 1);
    EXPECT_EQ(rt.GetText(dialog, kList), u"two");
    // Typed text is kept as it is, with spaces and letters, even though the field is the buddy of
    // an up-down. Typing adds no line to the expected log.
    EXPECT_TRUE(rt.InputType(kEdit, u" 12 a"));
    EXPECT_EQ(rt.GetText(dialog, kEdit), u" 12 a");

    struct Refused {
      const char* name;
      // A plain function pointer is enough because the lambdas in the table capture nothing; the
      // runtime is passed in.
      bool (*input)(Runtime&);
      const char* reason;
    };
    // Several rows sit just past a limit: position 2 in a list of two entries, one character more
    // than kEditTextLimit, and key 0x10000, which is 65536, the first value that needs more than
    // 16 bits.
    const Refused refused[] = {
        {"click a static", [](Runtime& r) { return r.InputClick(kLabel); },
         "is not a check box or button"},
        {"click a hidden check", [](Runtime& r) { return r.InputClick(kHiddenCheck); }, "hidden"},
        {"click an unknown id", [](Runtime& r) { return r.InputClick(999); }, "no control 999"},
        {"select beyond the list", [](Runtime& r) { return r.InputSelect(kList, 2); }, "position"},
        {"select in an edit", [](Runtime& r) { return r.InputSelect(kEdit, 0); }, "not a list"},
        {"type into a check", [](Runtime& r) { return r.InputType(kCheck, u"x"); }, "not an edit"},
        {"type beyond what a field holds",
         [](Runtime& r) { return r.InputType(kEdit, std::u16string(kEditTextLimit + 1, u'7')); },
         "an edit field holds at most 32767 characters"},
        {"a key beyond 16 bits", [](Runtime& r) { return r.InputKeyDown(0x10000); },
         "no key 65536"},
        {"spin an edit", [](Runtime& r) { return r.InputSpin(kEdit, 1); }, "not an up-down"},
        {"tab in a dialog", [](Runtime& r) { return r.InputTab(0); }, "no property sheet"},
        {"answer without a box", [](Runtime& r) { return r.InputAnswer(IDOK); }, "no message box"},
    };
    // Taken after the accepted inputs, so that any growth from here on comes from an input that
    // should have been refused.
    size_t logSize = log.size();
    for (const Refused& r : refused) {
      SCOPED_TRACE(r.name);
      EXPECT_FALSE(r.input(rt));
      EXPECT_THAT(rt.LastInputError(), HasSubstr(r.reason));
    }
    EXPECT_EQ(log.size(), logSize) << "a refused input reached the procedure";
    EXPECT_FALSE(rt.IsButtonChecked(dialog, kHiddenCheck));
    // The selection made earlier must survive the refused InputSelect with position 2.
    EXPECT_EQ(rt.ListSelection(dialog, kList), 1);
    rt.EndDialog(dialog, 0);
  });
  Run();
  EXPECT_THAT(log, ElementsAre("WM_INITDIALOG", "WM_COMMAND 10 0", "WM_COMMAND 10 0",
                               "WM_COMMAND 12 1", "WM_DESTROY"));
}

TEST_F(DialogTest, ListSelection) {
  struct Case {
    const char* name;
    // The marker is -2 because -1 is itself a tested position, the one that clears the selection.
    int select;                // ListSelect position, or -2 to use the string
    std::u16string_view text;  // for ListSelectString
    int expectedReturn;        // ListSelectString's answer
    int expectedSelection;
  };
  // The positions refer to the entries appended below: UPC is 0, Code39 is 1 and Code128 is 2. So
  // "Co" and "Code" both find 1, the first entry that starts with them, while "Code39x" is longer
  // than any match and gives -1.
  const Case cases[] = {
      {"a position", 2, u"", 0, 2},
      {"minus one clears", -1, u"", 0, -1},
      {"beyond the list clears", 3, u"", 0, -1},
      {"string prefix", -2, u"Co", 1, 1},
      {"whole string", -2, u"Code39", 1, 1},
      {"first of two matches", -2, u"Code", 1, 1},
      {"no match keeps selection", -2, u"EAN", -1, 0},
      {"longer than the entry", -2, u"Code39x", -1, 0},
      {"another letter case is no match", -2, u"code", -1, 0},
  };
  frontEnd.Then([&](Runtime& rt) {
    Hwnd dialog = rt.ActiveWindow();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // One dialog serves all cases, so the list is emptied first; the reset must drop the
      // selection as well as the entries.
      rt.ListReset(dialog, kList);
      EXPECT_EQ(rt.ListSelection(dialog, kList), -1);
      EXPECT_EQ(rt.ListAppend(dialog, kList, u"UPC"), 0);
      EXPECT_EQ(rt.ListAppend(dialog, kList, u"Code39"), 1);
      EXPECT_EQ(rt.ListAppend(dialog, kList, u"Code128"), 2);
      EXPECT_EQ(rt.ListCount(dialog, kList), 3);
      // Starting from 0 tells the outcomes apart: a failed string search leaves 0, while a
      // position out of range gives -1.
      rt.ListSelect(dialog, kList, 0);
      if (c.select == -2) {
        EXPECT_EQ(rt.ListSelectString(dialog, kList, c.text), c.expectedReturn);
      } else {
        rt.ListSelect(dialog, kList, c.select);
      }
      EXPECT_EQ(rt.ListSelection(dialog, kList), c.expectedSelection);
    }
    rt.EndDialog(dialog, 0);
  });
  Run();
}

TEST_F(DialogTest, MoveShowAndTextOperations) {
  frontEnd.Then([](Runtime& rt) {
    Hwnd dialog = rt.ActiveWindow();
    EXPECT_EQ(rt.ControlTopLeft(dialog, kLabel), (Point{10, 60}));
    rt.MoveControl(dialog, kLabel, Point{3, 121});
    EXPECT_EQ(rt.ControlTopLeft(dialog, kLabel), (Point{3, 121}));
    WindowState state = rt.Inspect(dialog);
    // Index 5 is the label. Its width of 100 and height of 10 come from the template, and only the
    // corner has moved.
    EXPECT_EQ(state.controls[5].rect, (Rect{3, 121, 100, 10})) << "a move keeps the size";

    rt.ShowControl(dialog, kHiddenCheck, true);
    EXPECT_TRUE(rt.IsControlVisible(dialog, kHiddenCheck));
    // Visibility decides whether input is taken: the check box just shown accepts a click, and the
    // one hidden next refuses it.
    EXPECT_TRUE(rt.InputClick(kHiddenCheck)) << rt.LastInputError();
    rt.ShowControl(dialog, kCheck, false);
    EXPECT_FALSE(rt.IsControlVisible(dialog, kCheck));
    EXPECT_FALSE(rt.InputClick(kCheck));

    rt.SetText(dialog, kLabel, u"(RSS-14)");
    EXPECT_EQ(rt.GetText(dialog, kLabel), u"(RSS-14)");
    // kCheck is still hidden here. Code may change a hidden control even though a click on it is
    // refused.
    rt.CheckButton(dialog, kCheck, true);
    EXPECT_TRUE(rt.IsButtonChecked(dialog, kCheck));
    rt.EndDialog(dialog, 0);
  });
  Run();
}

TEST_F(DialogTest, UpdateBringsAKeptStateUpToDate) {
  // Each operation changes what Inspect shows; a state kept from before and brought up to date
  // must equal the window's state inspected anew.
  struct Operation {
    const char* name;
    void (*apply)(Runtime&, Hwnd);
  };
  // The order matters, as each row must change what the rows before it left. ListSelect picks
  // entry 1, the search for "on" moves to entry 0, and InputSelect goes back to 1; InputClick
  // unticks the box that CheckButton ticked.
  const Operation operations[] = {
      {"CheckButton", [](Runtime& r, Hwnd d) { r.CheckButton(d, kCheck, true); }},
      {"ShowControl", [](Runtime& r, Hwnd d) { r.ShowControl(d, kHiddenCheck, true); }},
      {"ListAppend", [](Runtime& r, Hwnd d) { r.ListAppend(d, kList, u"one"); }},
      {"ListAppend again", [](Runtime& r, Hwnd d) { r.ListAppend(d, kList, u"two"); }},
      {"ListSelect", [](Runtime& r, Hwnd d) { r.ListSelect(d, kList, 1); }},
      {"ListSelectString", [](Runtime& r, Hwnd d) { r.ListSelectString(d, kList, u"on"); }},
      {"InputSelect", [](Runtime& r, Hwnd) { EXPECT_TRUE(r.InputSelect(kList, 1)); }},
      {"ListReset", [](Runtime& r, Hwnd d) { r.ListReset(d, kList); }},
      {"SetText", [](Runtime& r, Hwnd d) { r.SetText(d, kLabel, u"(RSS-14)"); }},
      {"SetUpDownRange", [](Runtime& r, Hwnd d) { r.SetUpDownRange(d, kSpin, 0, 9); }},
      {"SetUpDownPos", [](Runtime& r, Hwnd d) { r.SetUpDownPos(d, kSpin, 5); }},
      {"InputType, and the number typed taken",
       [](Runtime& r, Hwnd d) {
         EXPECT_TRUE(r.InputType(kEdit, u"7"));
         // The position is read from the text typed into the buddy field, so this check belongs to
         // the operation itself.
         EXPECT_EQ(r.GetUpDownPos(d, kSpin), 7);
       }},
      {"InputSpin", [](Runtime& r, Hwnd) { EXPECT_TRUE(r.InputSpin(kSpin, 1)); }},
      {"MoveControl",
       [](Runtime& r, Hwnd d) {
         r.MoveControl(d, kLabel, Point{3, 121});
       }},
      {"InputClick", [](Runtime& r, Hwnd) { EXPECT_TRUE(r.InputClick(kCheck)); }},
      {"Shell", [](Runtime& r, Hwnd d) { r.Shell(d).fullScreen |= 0x2; }},
      {"MoveWindow",
       [](Runtime& r, Hwnd d) {
         r.MoveWindow(d, Rect{1, 2, 200, 100});
       }},
  };
  // Shared by both steps and carried from one operation to the next, so Update always works on an
  // older state, not on a fresh one.
  WindowState kept;
  auto upToDate = [&](Runtime& rt, Hwnd dialog) {
    rt.Update(dialog, kept);
    EXPECT_TRUE(kept == rt.Inspect(dialog));
  };
  frontEnd
      .Then([&](Runtime& rt) {
        const Hwnd dialog = rt.ActiveWindow();
        kept = rt.Inspect(dialog);
        for (const Operation& operation : operations) {
          SCOPED_TRACE(operation.name);
          const WindowState before = kept;
          operation.apply(rt, dialog);
          upToDate(rt, dialog);
          // Without this check, an operation with no effect would pass the comparison even if
          // Update did nothing.
          EXPECT_FALSE(kept == before) << "the operation changed nothing";
        }
        {
          SCOPED_TRACE("a message box over it, closed again");
          // The second step runs inside this call. It brings kept up to date while the dialog is
          // disabled, so the update after the call has to turn enabled back on.
          rt.MessageBox(dialog, u"text", u"caption", MB_OK);
          upToDate(rt, dialog);
          EXPECT_TRUE(kept.enabled);
        }
        {
          SCOPED_TRACE("the state of another window");
          const Hwnd host = rt.WindowStack().front();
          // Starts as the dialog's state on purpose: Update must replace whatever differs when it
          // is given a different window.
          WindowState other = kept;
          rt.Update(host, other);
          EXPECT_TRUE(other == rt.Inspect(host));
        }
        rt.EndDialog(dialog, 0);
      })
      .Then([&](Runtime& rt) {
        SCOPED_TRACE("a message box over it");
        // The active window is the message box, and its parent is the dialog whose state is kept.
        upToDate(rt, rt.GetParent(rt.ActiveWindow()));
        EXPECT_FALSE(kept.enabled);
        EXPECT_TRUE(rt.InputAnswer(IDOK));
      });
  const Hwnd host = runtime.CreateWindow({u"Host", u"Host", WS_VISIBLE, {}, kNoWindow, nullptr});
  Run(host);
}

TEST_F(DialogTest, UnknownControlIdAborts) {
  frontEnd.Then([](Runtime& rt) {
    Hwnd dialog = rt.ActiveWindow();
    // A death test runs its statement in a child process, so the abort leaves this dialog open and
    // the test goes on to end it normally.
    EXPECT_DEATH(rt.ShowControl(dialog, 999, true), "ShowControl: window .*has no control 999");
    EXPECT_DEATH(rt.GetUpDownPos(dialog, kNoControlId), "GetUpDownPos: window");
    rt.EndDialog(dialog, 0);
  });
  Run();
}

TEST(MessageBoxTest, AnswersAcceptedByTheButtons) {
  struct Case {
    uint32_t flags;
    int answer;
    bool accepted;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONHAND, IDOK, true},
      {MB_OK | MB_ICONASTERISK, IDYES, false},
      {MB_OK, IDNO, false},
      {MB_YESNO | MB_ICONEXCLAMATION, IDYES, true},
      {MB_YESNO | MB_ICONEXCLAMATION, IDNO, true},
      {MB_YESNO, IDOK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " answer " << c.answer);
    Runtime rt(kModule);
    test_support::StepFrontEnd steps;
    rt.SetFrontEnd(&steps);
    Hwnd owner = rt.CreateWindow({u"Host", u"Host", WS_VISIBLE, {}, kNoWindow, nullptr});
    // Runs inside the MessageBox call below, while the owner is disabled.
    steps.Then([&](Runtime& r) {
      EXPECT_FALSE(r.IsWindowEnabled(owner));
      WindowState box = r.Inspect(r.ActiveWindow());
      EXPECT_EQ(box.kind, WindowKind::MessageBox);
      EXPECT_EQ(box.flags, c.flags);
      EXPECT_EQ(box.text, u"text");
      EXPECT_EQ(r.InputAnswer(c.answer), c.accepted);
      if (!c.accepted) {
        EXPECT_THAT(r.LastInputError(), HasSubstr("\" button"));
        // A refused answer leaves the box open, so a valid one has to follow or the call would not
        // return. The icon flags do not share the MB_YESNO bit, so the test tells the two button
        // sets apart.
        EXPECT_TRUE(r.InputAnswer((c.flags & MB_YESNO) != 0 ? IDNO : IDOK));
      }
    });
    int result = rt.MessageBox(owner, u"text", u"caption", c.flags);
    // For MB_YESNO answered with IDOK, the answer is refused, the step gives IDNO instead, and
    // IDNO is the result.
    EXPECT_EQ(result, c.accepted ? c.answer : ((c.flags & MB_YESNO) != 0 ? IDNO : IDOK));
    EXPECT_TRUE(rt.IsWindowEnabled(owner));
    ASSERT_EQ(steps.boxes().size(), 1u);
    EXPECT_EQ(steps.boxes()[0].owner, owner);
    EXPECT_EQ(steps.boxes()[0].flags, c.flags);
  }
}

TEST(ModuleTest, LoadStringIsBoundedAndTerminated) {
  struct Case {
    int id;
    int size;
    int expectedCount;
    std::u16string expected;
  };
  // The size counts the terminator: 6 holds all of "Title", 5 cuts it to the four characters
  // "Titl", and 1 leaves room for the terminator alone. An empty string (id 2) and an unknown id
  // (99) both give 0 and an empty buffer.
  const Case cases[] = {
      {1, 50, 5, u"Title"}, {1, 6, 5, u"Title"}, {1, 5, 4, u"Titl"},
      {1, 1, 0, u""},       {2, 10, 0, u""},     {99, 10, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " size " << c.size);
    char16_t buffer[64];
    // The filler makes a stray write visible. The largest size, 50, stays below 64, so the check
    // at buffer[c.size] reads inside the array.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(kModule.LoadString(c.id, buffer, c.size), c.expectedCount);
    EXPECT_EQ(std::u16string(buffer), c.expected);
    EXPECT_EQ(buffer[c.size], u'#') << "wrote beyond the given size";
  }
  char16_t untouched = u'#';
  // With size 0 there is no room even for a terminator, so nothing may be written.
  EXPECT_EQ(kModule.LoadString(1, &untouched, 0), 0);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(kModule.FindDialog(301)->caption, u"P1");
  EXPECT_EQ(kModule.FindDialog(303), nullptr);
  EXPECT_EQ(kModule.FindIcon(101), nullptr);
}

}  // namespace
}  // namespace ui_test
