// The keyboard table's rows on the stand-in runtime, each key fed to the terminal front-end as
// the bytes a terminal sends.

#include "tests/support/keyboard_table.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/keys.h"
#include "platform/ui/terminal/terminal_front_end.h"
#include "platform/ui/ui.h"
#include "tests/support/sheet_pages.h"

namespace terminal_test {
namespace {

using test_support::keyboard::KeyStroke;
using test_support::keyboard::Row;

// Each stroke gets a fresh decoder, so no half-read escape sequence carries over to the next. One
// stroke may give several events, kept in order.
std::vector<terminal::InputEvent> Decoded(const KeyStroke& key) {
  terminal::KeyDecoder decoder;
  std::vector<terminal::InputEvent> events;
  decoder.Feed(key.bytes, events);
  decoder.Timeout(events);  // a lone Esc is a key once the terminal sends nothing more
  return events;
}

// Runs one row: the sheet shown on the row's page, the lead keys, then the row's key with the
// procedures' messages recorded; once the keys are used up, where things stand, in the form the
// row's expectation is written out below.
class RowRun : public ui::FrontEnd {
 public:
  // All bytes are decoded here, before the sheet runs. Only a reference to the row is kept, so the
  // row must outlive this object.
  explicit RowRun(const Row& row) : row_(row) {
    runtime_.SetFrontEnd(this);
    for (size_t i = 0; i < row.lead.size; ++i) {
      for (const terminal::InputEvent& e : Decoded(row.lead.keys[i])) {
        lead_.push_back(e);
      }
    }
    for (const terminal::InputEvent& e : Decoded(row.key)) {
      key_.push_back(e);
    }
  }

  // RunSheetOf drives the sheet and calls back into WaitForInput for each step. If the sheet ends
  // before the queued keys are used up, no outcome was taken and the result reads as closed.
  std::string Run() {
    const std::vector<ui::PageSpec> pages = sheet_.Pages(row_.sheet);
    test_support::RunSheetOf(runtime_, pages);
    return ended_ ? outcome_ : "window=closed focus=-1" + Probe() + " seen: " + sheet_.seen();
  }

  // Each call takes one step: show the page, then one lead event per call, then one key event per
  // call, then the outcome.
  bool WaitForInput(ui::Runtime& runtime) override {
    if (!shown_) {
      shown_ = true;
      if (row_.page != 0) {
        EXPECT_TRUE(runtime.InputTab(row_.page)) << runtime.LastInputError();
      }
      return true;
    }
    if (!lead_.empty()) {
      Feed(runtime, lead_);
      return true;
    }
    if (!key_.empty()) {
      // Recording starts only here, so messages caused by showing the page or by the lead keys
      // stay out of the result.
      sheet_.Record(true);
      Feed(runtime, key_);
      return true;
    }
    // The outcome is taken once, while the windows are still open; later waits during closing must
    // not overwrite it.
    if (!ended_) {
      ended_ = true;
      sheet_.Record(false);
      outcome_ = Outcome();
    }
    return false;  // the quit request closes what is open
  }

 private:
  void Feed(ui::Runtime& runtime, std::deque<terminal::InputEvent>& events) {
    // The event is copied and popped before it is handled: handling it can open a box or dialog
    // whose own loop calls WaitForInput again, and that inner wait must find the next event.
    terminal::InputEvent event = events.front();
    events.pop_front();
    terminal_.HandleEvent(runtime, event);
  }

  std::string Outcome() {
    terminal::Grid screen(80, 24);
    terminal_.Draw(runtime_, screen);  // as the next wait would, before it reads a key
    const ui::WindowState active = runtime_.Inspect(runtime_.ActiveWindow());
    std::string window;
    switch (active.kind) {
      case ui::WindowKind::Sheet:
      case ui::WindowKind::Page:
        window = "page " + std::to_string(runtime_.Inspect(Sheet()).currentPage);
        break;
      case ui::WindowKind::Dialog:
        window = "dialog";
        break;
      default:
        window = "box";
        break;
    }
    const terminal::ViewState& view = terminal_.view();
    // Stays at kNoControlId when the view has no focused control. focusIndex is a position in the
    // window's control list, turned into an id here.
    int focus = ui::kNoControlId;
    if (view.focusWindow != ui::kNoWindow && view.focusIndex >= 0) {
      focus = runtime_.Inspect(view.focusWindow).controls[static_cast<size_t>(view.focusIndex)].id;
    }
    return "window=" + window + " focus=" + std::to_string(focus) + Probe() +
           " seen: " + sheet_.seen();
  }

  ui::Hwnd Sheet() const {
    for (ui::Hwnd hwnd : runtime_.WindowStack()) {
      if (runtime_.Inspect(hwnd).kind == ui::WindowKind::Sheet) {
        return hwnd;
      }
    }
    return ui::kNoWindow;
  }

  // Gives the probed control as " id=state": a list with id 1033, selection 4 and its list open
  // reads " 1033=4 open". Probe id 0 means the row checks no control.
  std::string Probe() const {
    if (row_.probe.id == 0 || Sheet() == ui::kNoWindow) {
      return "";
    }
    // Reads the row's own page, even if the key has moved the sheet to another one.
    const ui::Hwnd page = runtime_.Inspect(Sheet()).pages[static_cast<size_t>(row_.page)];
    const std::vector<ui::ControlState> controls = runtime_.Inspect(page).controls;
    for (size_t i = 0; i < controls.size(); ++i) {
      const ui::ControlState& c = controls[i];
      if (c.id != row_.probe.id) {
        continue;
      }
      std::string state;
      switch (c.kind) {
        case ui::ControlKind::Check:
          state = c.checked ? "1" : "0";
          break;
        case ui::ControlKind::List:
          state = std::to_string(c.selection) +
                  (terminal_.view().openList == static_cast<int>(i) ? " open" : "");
          break;
        default:
          state = text::ToUtf8(c.text);
          break;
      }
      return " " + std::to_string(c.id) + "=" + state;
    }
    // A probe id not on the page shows as "?" instead of vanishing from the result.
    return " " + std::to_string(row_.probe.id) + "=?";
  }

  const Row& row_;
  ui::Runtime runtime_{resources::SkvsetModule()};
  // Built from runtime_, so it must stay declared after it.
  test_support::keyboard::KeyboardSheet sheet_{runtime_};
  terminal::TerminalFrontEnd terminal_;
  std::deque<terminal::InputEvent> lead_;
  std::deque<terminal::InputEvent> key_;
  bool shown_ = false;
  bool ended_ = false;
  std::string outcome_;
};

// Must match the layout of Outcome() and Run() character for character. A row that closes the
// sheet needs probe id 0, since Probe() is empty once no sheet is on the stack.
std::string Expected(const Row& row) {
  std::string probe;
  if (row.probe.id != 0) {
    probe = " " + std::to_string(row.probe.id) + "=" + std::string(row.probe.state);
  }
  return "window=" + std::string(row.window) + " focus=" + std::to_string(row.focus) + probe +
         " seen: " + std::string(row.seen);
}

TEST(KeyboardTable, EachRowOnTheTerminalFrontEnd) {
  for (const Row& row : test_support::keyboard::kRows) {
    RowRun run(row);
    EXPECT_EQ(run.Run(), Expected(row)) << row.name << " (" << row.key.xKey << ")";
  }
}

}  // namespace
}  // namespace terminal_test
