/*
 * Runs a table of cases against an up-down control and the edit field that is its buddy, with one
 * modal dialog for each case. A case sets a range and a position, may change the range and type
 * into the field, then does one action. The work sits in a step that is queued on the scripted
 * front end before the dialog opens and runs while DialogBox is waiting. The step checks position
 * and text and then ends the dialog. The dialog procedure collects the scroll messages in the
 * meantime, and they are compared once DialogBox has returned.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/ui/test_windows.h"
#include "tests/support/step_front_end.h"

namespace ui_test {
namespace {

// None and Read differ only when text was typed: Read asks for the position, which takes the typed
// number in, while None leaves it unread. With "12" typed over position 5, None still expects 5.
enum class Action { None, Read, Up, Down };

// One row of the table. The fields stand in the order in which the test applies them, and the two
// expectations describe the state after the action.
struct UpDownCase {
  const char* name;
  // Handed on unsorted, so low may be greater than high. A reversed range has the same bounds: 9
  // to 0 still clamps 15 to 9.
  int low, high;
  int setPos;
  // A second range must not move the position by itself: 50 stays 50 under 0 to 10 until an arrow
  // is used.
  std::optional<std::pair<int, int>> laterRange;  // set after the position
  // An empty string is not the same as nullptr: it empties the field, and the position then falls
  // back to the last good one.
  const char16_t* typed;                          // into the buddy field; nullptr = nothing
  Action action;
  int expectPos;
  // The raw text of the field. Reading leaves it as typed, blanks and plus sign included, whereas
  // an arrow writes the new position over it.
  std::u16string expectText;
};

// Arrows start from the typed number if it is valid, else from the last position, and clamp to the
// range before they step. Over 0 to 20 with position 3, "10" and up gives 11, "abc" and up gives
// 4, "25" and down gives 2. Position 50 under a new range of 0 to 10 first becomes 10, so down
// gives 9; position 2 under 5 to 10 becomes 5, so up gives 6. The huge number is 2^32 + 5: cut to
// 32 bits it would be 5 and in range, so the expected 7 shows that it must be rejected.
const UpDownCase kCases[] = {
    {.name = "set inside",
     .low = 0,
     .high = 100,
     .setPos = 42,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::None,
     .expectPos = 42,
     .expectText = u"42"},
    {.name = "set above clamps",
     .low = 0,
     .high = 9,
     .setPos = 15,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::None,
     .expectPos = 9,
     .expectText = u"9"},
    {.name = "set below clamps",
     .low = 5,
     .high = 9,
     .setPos = 1,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::None,
     .expectPos = 5,
     .expectText = u"5"},
    {.name = "reversed range clamps",
     .low = 9,
     .high = 0,
     .setPos = 15,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::None,
     .expectPos = 9,
     .expectText = u"9"},
    {.name = "negative range",
     .low = -10,
     .high = -2,
     .setPos = 0,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::None,
     .expectPos = -2,
     .expectText = u"-2"},
    {.name = "new range keeps position",
     .low = 0,
     .high = 100,
     .setPos = 50,
     .laterRange = {{0, 10}},
     .typed = nullptr,
     .action = Action::Read,
     .expectPos = 50,
     .expectText = u"50"},
    {.name = "typed number with blanks",
     .low = 0,
     .high = 100,
     .setPos = 5,
     .laterRange = {},
     .typed = u" 17 ",
     .action = Action::Read,
     .expectPos = 17,
     .expectText = u" 17 "},
    {.name = "typed, not read yet: the last position",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"12",
     .action = Action::None,
     .expectPos = 5,
     .expectText = u"12"},
    {.name = "typed with minus",
     .low = -10,
     .high = 10,
     .setPos = 0,
     .laterRange = {},
     .typed = u"-3",
     .action = Action::Read,
     .expectPos = -3,
     .expectText = u"-3"},
    {.name = "typed with plus",
     .low = -10,
     .high = 10,
     .setPos = 0,
     .laterRange = {},
     .typed = u"+4",
     .action = Action::Read,
     .expectPos = 4,
     .expectText = u"+4"},
    {.name = "typed at the top",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"20",
     .action = Action::Read,
     .expectPos = 20,
     .expectText = u"20"},
    {.name = "typed above the range",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"21",
     .action = Action::Read,
     .expectPos = 5,
     .expectText = u"21"},
    {.name = "typed in reversed range",
     .low = 20,
     .high = 0,
     .setPos = 5,
     .laterRange = {},
     .typed = u"12",
     .action = Action::Read,
     .expectPos = 12,
     .expectText = u"12"},
    {.name = "typed letters after digits",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"1a",
     .action = Action::Read,
     .expectPos = 5,
     .expectText = u"1a"},
    {.name = "typed nothing",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"",
     .action = Action::Read,
     .expectPos = 5,
     .expectText = u""},
    {.name = "typed blanks",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"  ",
     .action = Action::Read,
     .expectPos = 5,
     .expectText = u"  "},
    {.name = "typed sign only",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"-",
     .action = Action::Read,
     .expectPos = 5,
     .expectText = u"-"},
    {.name = "typed two numbers",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"1 2",
     .action = Action::Read,
     .expectPos = 5,
     .expectText = u"1 2"},
    {.name = "typed fraction",
     .low = 0,
     .high = 20,
     .setPos = 5,
     .laterRange = {},
     .typed = u"2.0",
     .action = Action::Read,
     .expectPos = 5,
     .expectText = u"2.0"},
    {.name = "typed huge number",
     .low = 0,
     .high = 100,
     .setPos = 7,
     .laterRange = {},
     .typed = u"4294967301",
     .action = Action::Read,
     .expectPos = 7,
     .expectText = u"4294967301"},
    {.name = "up",
     .low = 0,
     .high = 9,
     .setPos = 3,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::Up,
     .expectPos = 4,
     .expectText = u"4"},
    {.name = "down",
     .low = 0,
     .high = 9,
     .setPos = 3,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::Down,
     .expectPos = 2,
     .expectText = u"2"},
    {.name = "up at the top stays",
     .low = 0,
     .high = 9,
     .setPos = 9,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::Up,
     .expectPos = 9,
     .expectText = u"9"},
    {.name = "down at the bottom stays",
     .low = 0,
     .high = 9,
     .setPos = 0,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::Down,
     .expectPos = 0,
     .expectText = u"0"},
    {.name = "up from a typed number",
     .low = 0,
     .high = 20,
     .setPos = 3,
     .laterRange = {},
     .typed = u"10",
     .action = Action::Up,
     .expectPos = 11,
     .expectText = u"11"},
    {.name = "up over bad text",
     .low = 0,
     .high = 20,
     .setPos = 3,
     .laterRange = {},
     .typed = u"abc",
     .action = Action::Up,
     .expectPos = 4,
     .expectText = u"4"},
    {.name = "down over text above range",
     .low = 0,
     .high = 20,
     .setPos = 3,
     .laterRange = {},
     .typed = u"25",
     .action = Action::Down,
     .expectPos = 2,
     .expectText = u"2"},
    {.name = "up from outside the new range",
     .low = 0,
     .high = 100,
     .setPos = 50,
     .laterRange = {{0, 10}},
     .typed = nullptr,
     .action = Action::Up,
     .expectPos = 10,
     .expectText = u"10"},
    {.name = "down from outside the new range",
     .low = 0,
     .high = 100,
     .setPos = 50,
     .laterRange = {{0, 10}},
     .typed = nullptr,
     .action = Action::Down,
     .expectPos = 9,
     .expectText = u"9"},
    {.name = "up below the new range",
     .low = 0,
     .high = 100,
     .setPos = 2,
     .laterRange = {{5, 10}},
     .typed = nullptr,
     .action = Action::Up,
     .expectPos = 6,
     .expectText = u"6"},
    {.name = "reversed range up at top",
     .low = 10,
     .high = 0,
     .setPos = 10,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::Up,
     .expectPos = 10,
     .expectText = u"10"},
    {.name = "reversed range down",
     .low = 10,
     .high = 0,
     .setPos = 10,
     .laterRange = {},
     .typed = nullptr,
     .action = Action::Down,
     .expectPos = 9,
     .expectText = u"9"},
};

// The loop uses EXPECT checks throughout, so a failing case does not stop the later ones; the
// trace names the case.
TEST(UpDownTest, PositionRangeTextAndArrows) {
  for (const UpDownCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new runtime for each case, so that no range, position or text carries over from the one
    // before.
    Runtime runtime(kModule);
    test_support::StepFrontEnd frontEnd;
    runtime.SetFrontEnd(&frontEnd);
    // Filled by reference from the callbacks below, so it has to outlive the DialogBox call.
    std::vector<std::string> scrolls;
    int readPos = 0;
    // The step has to be queued first, because DialogBox does not return until the dialog has
    // ended.
    frontEnd.Then([&](Runtime& rt) {
      Hwnd dialog = rt.ActiveWindow();
      // The range goes in before the position, which is clamped against the range in force at that
      // moment: 15 under 0 to 9 becomes 9.
      rt.SetUpDownRange(dialog, kSpin, c.low, c.high);
      rt.SetUpDownPos(dialog, kSpin, c.setPos);
      if (c.laterRange) {
        rt.SetUpDownRange(dialog, kSpin, c.laterRange->first, c.laterRange->second);
      }
      // Typing replaces what the position had put into the field: after position 5, typing "12"
      // leaves "12", not "512".
      if (c.typed != nullptr) {
        EXPECT_TRUE(rt.InputType(kEdit, c.typed)) << rt.LastInputError();
      }
      switch (c.action) {
        case Action::None:
          break;
        case Action::Read:
          // This has to come before the Inspect below. Reading makes the typed number the
          // position; inspecting only reports the position already held.
          readPos = rt.GetUpDownPos(dialog, kSpin);
          EXPECT_EQ(readPos, c.expectPos);
          break;
        case Action::Up:
        case Action::Down:
          // The input must succeed at the end of the range too, where the position stays put: up
          // from 9 in 0 to 9 returns true and leaves 9.
          EXPECT_TRUE(rt.InputSpin(kSpin, c.action == Action::Up ? 1 : -1)) << rt.LastInputError();
          break;
      }
      WindowState state = rt.Inspect(dialog);
      // The indexes follow the order of the controls in the dialog: the up-down is at 4 and its
      // field right before it at 3. Another control placed ahead of them would shift both numbers.
      EXPECT_EQ(state.controls[4].position, c.expectPos);
      EXPECT_EQ(state.controls[4].buddyIndex, 3);
      EXPECT_EQ(rt.GetText(dialog, kEdit), c.expectText);
      // Ends the modal loop, so that DialogBox returns and the collected messages can be compared.
      rt.EndDialog(dialog, 0);
    });
    runtime.DialogBox(
        kDialogId, kNoWindow,
        [&](Hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
          // Only the scroll messages are kept, so the comparison below does not depend on what
          // else the dialog receives.
          if (message == WM_VSCROLL) {
            scrolls.push_back(Describe(message, wParam, lParam));
          }
          return 0;
        },
        0);
    // Stays empty for None and Read, so setting, typing and reading must not send any scroll
    // message.
    std::vector<std::string> expected;
    if (c.action == Action::Up || c.action == Action::Down) {
      // An arrow sends two messages, code 4 and then code 8, both with the position after the
      // step. Up from 3 gives "WM_VSCROLL 4 4 14" and "WM_VSCROLL 8 4 14". They are expected at
      // the end of the range as well, with the unchanged position.
      std::string pos = std::to_string(c.expectPos);
      expected = {"WM_VSCROLL 4 " + pos + " 14", "WM_VSCROLL 8 " + pos + " 14"};
    }
    EXPECT_EQ(scrolls, expected);
  }
}

}  // namespace
}  // namespace ui_test
