// A frame drawn over the last one must be the frame drawn from scratch. Random keys and clicks go
// to a sheet of the tool's templates whose pages change other controls as they are used (texts,
// ticks, places, shown or hidden), open message boxes and the calibration dialog; after each,
// the front-end's frame is held to a whole new Render of the same state, cell for cell, with its
// cursor and what its cells take clicks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/keys.h"
#include "platform/ui/terminal/renderer.h"
#include "platform/ui/terminal/terminal_front_end.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "tests/platform/terminal/input_events.h"
#include "tests/support/sheet_pages.h"

namespace terminal_test {
namespace {

using terminal::InputEvent;
using terminal::Key;
using ui::Hwnd;

// What a page writes into its controls: narrow, wide and half-width, short and long.
constexpr std::array<std::u16string_view, 5> kTexts{u"Code39", u"読取有効", u"ﾃｽﾄ", u"",
                                                    u"GS1 DataBar Expanded Stacked 連続"};

// Gives an empty string when both drawings agree, which Check takes as a pass; otherwise one short
// note for each kind of difference. The loops run over the size of `whole`, so `drawn` must have
// the same size, as it does in Check.
std::string Differences(const terminal::Grid& drawn, const terminal::Frame& drawnFrame,
                        const terminal::Grid& whole, const terminal::Frame& wholeFrame) {
  std::string found;
  for (int y = 0; y < whole.height(); ++y) {
    for (int x = 0; x < whole.width(); ++x) {
      if (!(drawn.At(x, y) == whole.At(x, y))) {
        found += " cell " + std::to_string(x) + "," + std::to_string(y);
        // The break leaves just the inner loop, so y is moved to the end to stop the outer one
        // too.
        y = whole.height();  // the first one is enough
        break;
      }
    }
  }
  if (drawn.cursorX() != whole.cursorX() || drawn.cursorY() != whole.cursorY() ||
      drawn.cursorVisible() != whole.cursorVisible()) {
    found += " cursor " + std::to_string(drawn.cursorX()) + "," + std::to_string(drawn.cursorY()) +
             " instead of " + std::to_string(whole.cursorX()) + "," +
             std::to_string(whole.cursorY());
  }
  // The counts are compared first because the loop below uses one index for both lists. Hits are
  // matched by position, so the same hits in another order count as a difference.
  if (drawnFrame.hits.size() != wholeFrame.hits.size()) {
    found += " " + std::to_string(drawnFrame.hits.size()) + " hits instead of " +
             std::to_string(wholeFrame.hits.size());
  } else {
    for (size_t i = 0; i < wholeFrame.hits.size(); ++i) {
      const terminal::Hit& a = drawnFrame.hits[i];
      const terminal::Hit& b = wholeFrame.hits[i];
      if (a.kind != b.kind || !(a.cells == b.cells) || a.value != b.value) {
        found += " hit " + std::to_string(i);
        break;
      }
    }
  }
  if (drawnFrame.tooSmall != wholeFrame.tooSmall || drawnFrame.helpTop != wholeFrame.helpTop) {
    found += " frame";
  }
  return found;
}

// Plays the user and the program at once. Run opens the sheet, the runtime asks WaitForInput for
// each event, and the event may come back as a message to Page, which changes controls or opens
// boxes. Keys, clicks and page answers all draw from the one rng_, so adding or moving a draw
// changes everything that follows for a given seed.
class RandomRun : public ui::FrontEnd {
 public:
  RandomRun(uint32_t seed, int width, int height, int keys)
      : seed_(seed), width_(width), height_(height), keys_(keys), rng_(seed) {
    runtime_.SetFrontEnd(this);
  }

  void Run() {
    std::array<ui::PageSpec, 8> pages{};
    for (size_t i = 0; i < pages.size(); ++i) {
      const int id = test_support::kSheetTemplates[i];
      // One Page serves all eight pages; id is captured by value so that each callback keeps its
      // own template.
      pages[i] = test_support::PageOf(
          resources::SkvsetModule(), id,
          [this, id](Hwnd hwnd, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            return Page(id, hwnd, m, w, l);
          });
    }
    const Hwnd host = runtime_.CreateWindow({u"host",
                                             u"スキャナ設定ツール",
                                             ui::WS_VISIBLE,
                                             {},
                                             ui::kNoWindow,
                                             [this](Hwnd h, uint32_t m, uintptr_t w, intptr_t l) {
                                               return runtime_.DefWindowProc(h, m, w, l);
                                             }});
    ui::SheetHeader header{};
    header.size = 40;
    header.flags = ui::PSH_PROPSHEETPAGE;
    header.parent = host;
    header.caption = u"スキャナ設定ツール";
    header.pageCount = static_cast<uint32_t>(pages.size());
    // The header holds a bare pointer to the local array, which lives until PropertySheet has
    // returned.
    header.pages = pages.data();
    runtime_.PropertySheet(header);
    // A difference found by Check also stops the run with keys left over, so this message then
    // follows from the first failure and is no second one.
    EXPECT_EQ(keys_, 0) << "the sheet closed early";
  }

  bool WaitForInput(ui::Runtime& runtime) override {
    if (::testing::Test::HasFailure()) {
      return false;
    }
    // Checked before the keys are counted, so the untouched sheet and the state after the last
    // event are compared too: 250 keys give 251 comparisons in a passing run.
    Check();
    if (keys_ == 0) {
      return false;
    }
    --keys_;
    const InputEvent event = RandomEvent();
    // Noted before the event is handled, so a wait that starts inside HandleEvent, under a dialog
    // or message box, already has it in its failure text.
    history_ += " " + terminal::Describe(event);
    screen_.HandleEvent(runtime, event);
    return true;
  }

 private:
  // Compares two drawings of one state. What lasts between frames lives in screen_; both grids are
  // new each time. The view is read after Draw, so Render sees the state that Draw has left.
  void Check() {
    terminal::Grid drawn(width_, height_);
    const terminal::Frame drawnFrame = screen_.Draw(runtime_, drawn);
    terminal::Grid whole(width_, height_);
    // Made new for each check, so nothing from an earlier frame can reach this Render through
    // them.
    terminal::Labels labels;
    terminal::WindowStates states;
    const terminal::Frame wholeFrame =
        terminal::Render(runtime_, screen_.view(), whole, labels, states);
    const std::string differences = Differences(drawn, drawnFrame, whole, wholeFrame);
    if (!differences.empty()) {
      ADD_FAILURE() << "seed " << seed_ << " at " << width_ << "x" << height_ << ":" << differences
                    << "\nafter" << history_ << "\ndrawn over the last frame:\n"
                    << drawn.Text() << drawn.AttrText() << "drawn from scratch:\n"
                    << whole.Text() << whole.AttrText();
    }
  }

  // A number from 0 to n - 1; n must be above zero, since it is the divisor.
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  InputEvent RandomEvent() {
    // Repeated entries are weights: of the 22, Space is drawn three times as often as Enter, and
    // Tab twice as often as Shift-Tab.
    static const std::array kPresses{
        Press(Key::Tab),    Press(Key::Tab),      Press(Key::BackTab), Press(Key::Up),
        Press(Key::Down),   Press(Key::Down),     Press(Key::Left),    Press(Key::Right),
        Typed(U' '),        Typed(U' '),          Typed(U' '),         Press(Key::Enter),
        Press(Key::Escape), Press(Key::PageDown), Press(Key::PageUp),  Press(Key::Backspace),
        Typed(U'7'),        Typed(U'y'),          Typed(U'n'),         Press(Key::F1),
        Press(Key::F5),     Pasted(u"12"),
    };
    // One event in eight is a click on any cell of the screen, whether or not something there
    // takes clicks.
    if (Below(8) == 0) {
      return ClickAt(Below(width_), Below(height_));
    }
    return kPresses[static_cast<size_t>(Below(static_cast<int>(kPresses.size())))];
  }

  intptr_t Page(int id, Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
      case ui::WM_INITDIALOG:
        Fill(id, hwnd);
        return 0;
      case ui::WM_NOTIFY:
        // The sheet stays open: its OK and its close are refused.
        switch (reinterpret_cast<const ui::NotifyHeader*>(lParam)->code) {
          case ui::PSN_APPLY:
            return ui::PSNRET_INVALID_NOCHANGEPAGE;
          case ui::PSN_QUERYCANCEL:
            return 1;
          default:
            return 0;
        }
      // The calibration button opens its dialog each time. Any other command opens a message box
      // one time in six and otherwise changes the page's controls.
      case ui::WM_COMMAND:
        if (id == resources::kOthersTemplate &&
            ui::LowWord(wParam) == resources::others::kCalibrationButton) {
          Calibrate(hwnd);
        } else if (Below(6) == 0) {
          // The answer is dropped: the box matters for being drawn over the sheet and then taken
          // away again.
          runtime_.MessageBox(hwnd, u"ﾃﾞﾌｫﾙﾄ設定に戻しますか？", u"スキャナ設定",
                              Below(2) == 0 ? ui::MB_YESNO : ui::MB_OK);
        } else {
          // Counts down to zero inclusive, so a draw of 0, 1 or 2 makes one, two or three changes.
          for (int k = Below(3); k >= 0; --k) {
            Change(id, hwnd);
          }
        }
        return 0;
      case ui::WM_VSCROLL:
        Change(id, hwnd);
        return 0;
      default:
        return 0;
    }
  }

  // Gives each list all of kTexts, the empty one included, and each up-down a range, so that keys
  // have entries and numbers to move through.
  void Fill(int id, Hwnd hwnd) {
    for (const ui::ControlTemplate& c : Controls(id)) {
      if (c.kind == ui::ControlKind::List) {
        for (std::u16string_view text : kTexts) {
          runtime_.ListAppend(hwnd, c.id, text);
        }
        runtime_.ListSelect(hwnd, c.id, 0);
      } else if (c.kind == ui::ControlKind::UpDown) {
        runtime_.SetUpDownRange(hwnd, c.id, 1, 52);
        runtime_.SetUpDownPos(hwnd, c.id, 3);
      }
    }
  }

  // One of the page's controls changes as the page answers a control.
  void Change(int id, Hwnd hwnd) {
    // The runtime's calls name a control by its id, so controls without one cannot be picked.
    std::vector<ui::ControlTemplate> addressed;
    for (const ui::ControlTemplate& c : Controls(id)) {
      if (c.id != ui::kNoControlId) {
        addressed.push_back(c);
      }
    }
    // Below must not be called with zero.
    if (addressed.empty()) {
      return;
    }
    const ui::ControlTemplate& c =
        addressed[static_cast<size_t>(Below(static_cast<int>(addressed.size())))];
    // Five equal chances: show or hide, move, tick, and two for a new text. Only a check box can
    // be ticked; for other kinds draw 2 falls through, which makes three chances in five for the
    // text.
    switch (Below(5)) {
      case 0:
        runtime_.ShowControl(hwnd, c.id, !runtime_.IsControlVisible(hwnd, c.id));
        return;
      case 1: {
        const ui::Point at = runtime_.ControlTopLeft(hwnd, c.id);
        const int dy = std::array{-24, 16, 40}[static_cast<size_t>(Below(3))];
        // Shifts x by -10, 0 or 10 and y by dy, with y held at zero or more: a control at y 10
        // moved by -24 lands on 0, not -14.
        runtime_.MoveControl(hwnd, c.id, {at.x + Below(3) * 10 - 10, std::max(0, at.y + dy)});
        return;
      }
      case 2:
        if (c.kind == ui::ControlKind::Check) {
          runtime_.CheckButton(hwnd, c.id, !runtime_.IsButtonChecked(hwnd, c.id));
          return;
        }
        [[fallthrough]];
      default:
        // Lists, up-downs and icons get no text, so for them draws 2 to 4 change nothing.
        if (c.kind != ui::ControlKind::List && c.kind != ui::ControlKind::UpDown &&
            c.kind != ui::ControlKind::Icon) {
          runtime_.SetText(hwnd, c.id,
                           kTexts[static_cast<size_t>(Below(static_cast<int>(kTexts.size())))]);
        }
        return;
    }
  }

  void Calibrate(Hwnd page) {
    // Any command closes the dialog, and its result is not used. A key that reaches the dialog
    // procedure changes one of the dialog's own controls, so the dialog is also redrawn over
    // itself while open.
    runtime_.DialogBox(
        resources::kCalibrationTemplate, page,
        [this](Hwnd dialog, uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
          if (m == ui::WM_COMMAND) {
            runtime_.EndDialog(dialog, ui::LowWord(w));
          } else if (m == ui::WM_KEYDOWN) {
            Change(resources::kCalibrationTemplate, dialog);
          }
          return 0;
        },
        0);
  }

  // The result of FindDialog is used unchecked, so id must be a template of the module. The span
  // refers to the module's own controls and copies nothing.
  static std::span<const ui::ControlTemplate> Controls(int id) {
    return resources::SkvsetModule().FindDialog(id)->controls;
  }

  const uint32_t seed_;
  const int width_;
  const int height_;
  int keys_;
  std::mt19937 rng_;
  std::string history_;
  ui::Runtime runtime_{resources::SkvsetModule()};
  // One front end for the whole run, since what it carries from frame to frame is what the test is
  // about.
  terminal::TerminalFrontEnd screen_;
};

TEST(TerminalCanvas, AFrameDrawnOverTheLastEqualsOneDrawnFromScratch) {
  struct Size {
    int width, height;
  };
  // With the key line, without it, and a large screen.
  constexpr std::array kSizes{Size{80, 24}, Size{70, 22}, Size{120, 40}};
  for (const Size& size : kSizes) {
    // Fixed seeds, so each test run plays the same 36 sheets: twelve for each of three sizes. Each
    // has its own runtime and screen, so a failing seed and size can be run alone.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      RandomRun run(seed, size.width, size.height, 250);
      run.Run();
      if (::testing::Test::HasFailure()) {
        return;  // one failing run says enough
      }
    }
  }
}

}  // namespace
}  // namespace terminal_test
