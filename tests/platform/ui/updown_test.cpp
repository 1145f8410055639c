#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/ui/test_windows.h"
#include "tests/support/step_front_end.h"

namespace ui_test {
namespace {

enum class Action { None, Read, Up, Down };

struct UpDownCase {
  const char* name;
  int low, high;
  int setPos;
  std::optional<std::pair<int, int>> laterRange;  // set after the position
  const char16_t* typed;                          // into the buddy field; nullptr = nothing
  Action action;
  int expectPos;
  std::u16string expectText;
};

const UpDownCase kCases[] = {
    {"set inside", 0, 100, 42, {}, nullptr, Action::None, 42, u"42"},
    {"set above clamps", 0, 9, 15, {}, nullptr, Action::None, 9, u"9"},
    {"set below clamps", 5, 9, 1, {}, nullptr, Action::None, 5, u"5"},
    {"reversed range clamps", 9, 0, 15, {}, nullptr, Action::None, 9, u"9"},
    {"negative range", -10, -2, 0, {}, nullptr, Action::None, -2, u"-2"},
    {"new range keeps position", 0, 100, 50, {{0, 10}}, nullptr, Action::Read, 50, u"50"},
    {"typed number with blanks", 0, 100, 5, {}, u" 17 ", Action::Read, 17, u" 17 "},
    {"typed, not read yet: the last position", 0, 20, 5, {}, u"12", Action::None, 5, u"12"},
    {"typed with minus", -10, 10, 0, {}, u"-3", Action::Read, -3, u"-3"},
    {"typed with plus", -10, 10, 0, {}, u"+4", Action::Read, 4, u"+4"},
    {"typed at the top", 0, 20, 5, {}, u"20", Action::Read, 20, u"20"},
    {"typed above the range", 0, 20, 5, {}, u"21", Action::Read, 5, u"21"},
    {"typed in reversed range", 20, 0, 5, {}, u"12", Action::Read, 12, u"12"},
    {"typed letters after digits", 0, 20, 5, {}, u"1a", Action::Read, 5, u"1a"},
    {"typed nothing", 0, 20, 5, {}, u"", Action::Read, 5, u""},
    {"typed blanks", 0, 20, 5, {}, u"  ", Action::Read, 5, u"  "},
    {"typed sign only", 0, 20, 5, {}, u"-", Action::Read, 5, u"-"},
    {"typed two numbers", 0, 20, 5, {}, u"1 2", Action::Read, 5, u"1 2"},
    {"typed fraction", 0, 20, 5, {}, u"2.0", Action::Read, 5, u"2.0"},
    {"typed huge number", 0, 100, 7, {}, u"4294967301", Action::Read, 7, u"4294967301"},
    {"up", 0, 9, 3, {}, nullptr, Action::Up, 4, u"4"},
    {"down", 0, 9, 3, {}, nullptr, Action::Down, 2, u"2"},
    {"up at the top stays", 0, 9, 9, {}, nullptr, Action::Up, 9, u"9"},
    {"down at the bottom stays", 0, 9, 0, {}, nullptr, Action::Down, 0, u"0"},
    {"up from a typed number", 0, 20, 3, {}, u"10", Action::Up, 11, u"11"},
    {"up over bad text", 0, 20, 3, {}, u"abc", Action::Up, 4, u"4"},
    {"down over text above range", 0, 20, 3, {}, u"25", Action::Down, 2, u"2"},
    {"up from outside the new range", 0, 100, 50, {{0, 10}}, nullptr, Action::Up, 10, u"10"},
    {"down from outside the new range", 0, 100, 50, {{0, 10}}, nullptr, Action::Down, 9, u"9"},
    {"up below the new range", 0, 100, 2, {{5, 10}}, nullptr, Action::Up, 6, u"6"},
    {"reversed range up at top", 10, 0, 10, {}, nullptr, Action::Up, 10, u"10"},
    {"reversed range down", 10, 0, 10, {}, nullptr, Action::Down, 9, u"9"},
};

TEST(UpDownTest, PositionRangeTextAndArrows) {
  for (const UpDownCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Runtime runtime(kModule);
    test_support::StepFrontEnd frontEnd;
    runtime.SetFrontEnd(&frontEnd);
    std::vector<std::string> scrolls;
    int readPos = 0;
    frontEnd.Then([&](Runtime& rt) {
      Hwnd dialog = rt.ActiveWindow();
      rt.SetUpDownRange(dialog, kSpin, c.low, c.high);
      rt.SetUpDownPos(dialog, kSpin, c.setPos);
      if (c.laterRange) {
        rt.SetUpDownRange(dialog, kSpin, c.laterRange->first, c.laterRange->second);
      }
      if (c.typed != nullptr) {
        EXPECT_TRUE(rt.InputType(kEdit, c.typed)) << rt.LastInputError();
      }
      switch (c.action) {
        case Action::None:
          break;
        case Action::Read:
          readPos = rt.GetUpDownPos(dialog, kSpin);
          EXPECT_EQ(readPos, c.expectPos);
          break;
        case Action::Up:
        case Action::Down:
          EXPECT_TRUE(rt.InputSpin(kSpin, c.action == Action::Up ? 1 : -1)) << rt.LastInputError();
          break;
      }
      WindowState state = rt.Inspect(dialog);
      EXPECT_EQ(state.controls[4].position, c.expectPos);
      EXPECT_EQ(state.controls[4].buddyIndex, 3);
      EXPECT_EQ(rt.GetText(dialog, kEdit), c.expectText);
      rt.EndDialog(dialog, 0);
    });
    runtime.DialogBox(
        kDialogId, kNoWindow,
        [&](Hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
          if (message == WM_VSCROLL) {
            scrolls.push_back(Describe(message, wParam, lParam));
          }
          return 0;
        },
        0);
    std::vector<std::string> expected;
    if (c.action == Action::Up || c.action == Action::Down) {
      std::string pos = std::to_string(c.expectPos);
      expected = {"WM_VSCROLL 4 " + pos + " 14", "WM_VSCROLL 8 " + pos + " 14"};
    }
    EXPECT_EQ(scrolls, expected);
  }
}

}  // namespace
}  // namespace ui_test
