// The keyboard table's rows on the real sheet and controls, with the keys a person presses: the
// table's sheet shown on the platform's windows, and every key coming from the X server
// (tests/win32/keyboard_table_test.sh presses them with xdotool). So the rows run from the one
// table on both runtimes.
//
//   skvset_keyboard_rows.exe list    each row: its number, the keys to press (the lead keys,
//                                    then the row's key), its name and the difference from the
//                                    stand-in it shows, if any; tab between them
//   skvset_keyboard_rows.exe run N   row N's sheet on the row's page; prints "ready" once it
//                                    waits for the keys and "keys P R" once it has taken P key
//                                    presses and R releases and come to rest; after the row's key,
//                                    where things stand, and ends with status 0 when that is what
//                                    the row expects on the real controls, 1 when not
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/utf.h"
#include "tests/support/keyboard_table.h"
#include "tests/win32/window_texts.h"
// Last: from here on the runtime's constants are the platform's macros.
#include "platform/ui/win32/windows_api.h"

namespace {

using test_support::keyboard::KeyStroke;
using test_support::keyboard::Row;

// The keys a stroke presses: three for "ctrl+shift+Tab".
int Presses(const KeyStroke& stroke) {
  int keys = 1;
  for (char c : stroke.xKey) {
    keys += c == '+' ? 1 : 0;
  }
  return keys;
}

int Presses(const test_support::keyboard::Keys& keys) {
  int presses = 0;
  for (size_t i = 0; i < keys.size; ++i) {
    presses += Presses(keys.keys[i]);
  }
  return presses;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The key presses and releases the thread has taken from its queue, whichever loop took them.
int pressed = 0;
int released = 0;
LRESULT CALLBACK CountKeys(int code, WPARAM removed, LPARAM message) {
  const auto* msg = reinterpret_cast<const MSG*>(message);
  if (code == HC_ACTION && removed == PM_REMOVE) {
    pressed += msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN ? 1 : 0;
    released += msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP ? 1 : 0;
  }
  return CallNextHookEx(nullptr, code, removed, message);
}

class RowRun : public ui::FrontEnd {
 public:
  explicit RowRun(const Row& row)
      : row_(row),
        lead_(Presses(test_support::keyboard::LeadOnRealControls(row))),
        all_(lead_ + Presses(row.key)) {
    runtime_.SetFrontEnd(this);
    // After the runtime's own hook, so that this one sees the messages first.
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, CountKeys, nullptr, GetCurrentThreadId());
  }
  ~RowRun() override {
    UnhookWindowsHookEx(hook_);
    runtime_.SetFrontEnd(nullptr);
  }

  std::string Run() {
    const std::vector<ui::PageSpec> pages = sheet_.Pages(row_.sheet);
    test_support::RunSheetOf(runtime_, pages);
    return ended_ ? outcome_ : "window=closed focus=-1 seen: " + sheet_.seen();
  }

  // Comes from a timer when the queue is empty: what the keys sent so far did is done.
  bool WaitForInput(ui::Runtime& runtime) override {
    if (!shown_) {
      shown_ = true;
      if (row_.page != 0 && !runtime.InputTab(row_.page)) {
        Say("the tab refused: " + runtime.LastInputError());
        return false;
      }
      return true;
    }
    if (!ready_) {
      ready_ = true;
      Say("ready");
    }
    // A button acts on the release.
    sheet_.Record(released >= lead_);
    if (pressed == saidPressed_ && released == saidReleased_) {
      return true;
    }
    saidPressed_ = pressed;
    saidReleased_ = released;
    if (released >= all_) {
      ended_ = true;
      sheet_.Record(false);
      outcome_ = Outcome();
      return false;  // the quit request closes what is open
    }
    Say("keys " + std::to_string(pressed) + " " + std::to_string(released));
    return true;
  }

 private:
  std::string Outcome() {
    const ui::WindowKind active = runtime_.Inspect(runtime_.ActiveWindow()).kind;
    std::string window = "box";
    if (active == ui::WindowKind::Sheet || active == ui::WindowKind::Page) {
      window = "page " + std::to_string(runtime_.Inspect(Sheet()).currentPage);
    } else if (active == ui::WindowKind::Dialog) {
      window = "dialog";
    }
    return "window=" + window + " focus=" + std::to_string(Focus(active)) + Probe() +
           " seen: " + sheet_.seen();
  }

  // The focused control of the page that shows or of the dialog. None on the sheet's tabs, where
  // the terminal puts its cursor when no control of the page has the focus, nor on a message
  // box's buttons.
  static int Focus(ui::WindowKind active) {
    HWND focus = GetFocus();
    if (focus == nullptr || focus == GetAncestor(focus, GA_ROOT) ||
        active == ui::WindowKind::MessageBox || test_support::ClassName(focus) == WC_TABCONTROLW) {
      return ui::kNoControlId;
    }
    // A template's IDs are 16 bits: the -1 of a control without an ID is 0xFFFF there.
    return static_cast<int16_t>(GetDlgCtrlID(focus));
  }

  ui::Hwnd Sheet() const {
    for (ui::Hwnd hwnd : runtime_.WindowStack()) {
      if (runtime_.Inspect(hwnd).kind == ui::WindowKind::Sheet) {
        return hwnd;
      }
    }
    return ui::kNoWindow;
  }

  // Whether the list row_.probe names is dropped down, on the page that shows.
  bool Open() const {
    HWND sheet = FindWindowW(L"#32770", L"sheet");
    HWND page = sheet == nullptr ? nullptr : PropSheet_GetCurrentPageHwnd(sheet);
    HWND list = page == nullptr ? nullptr : GetDlgItem(page, row_.probe.id);
    return list != nullptr && SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0;
  }

  std::string Probe() const {
    if (row_.probe.id == 0 || Sheet() == ui::kNoWindow) {
      return "";
    }
    const ui::Hwnd page = runtime_.Inspect(Sheet()).pages[static_cast<size_t>(row_.page)];
    for (const ui::ControlState& c : runtime_.Inspect(page).controls) {
      if (c.id == row_.probe.id) {
        return " " + std::to_string(c.id) + "=" + test_support::keyboard::Holds(c, Open());
      }
    }
    return " " + std::to_string(row_.probe.id) + "=?";
  }

  const Row& row_;
  const int lead_;
  const int all_;
  ui::Runtime runtime_{resources::SkvsetModule()};
  test_support::keyboard::KeyboardSheet sheet_{runtime_};
  HHOOK hook_ = nullptr;
  bool shown_ = false;
  bool ready_ = false;
  int saidPressed_ = 0;
  int saidReleased_ = 0;
  bool ended_ = false;
  std::string outcome_;
};

void List() {
  const auto& rows = test_support::keyboard::kRows;
  for (size_t i = 0; i < rows.size(); ++i) {
    const test_support::keyboard::Keys& lead = test_support::keyboard::LeadOnRealControls(rows[i]);
    std::string keys;
    for (size_t k = 0; k < lead.size; ++k) {
      keys += std::string(lead.keys[k].xKey) + " ";
    }
    Say(std::to_string(i) + "\t" + keys + std::string(rows[i].key.xKey) + "\t" +
        std::string(rows[i].name) + "\t" + std::string(rows[i].realControls.difference));
  }
}

int RunRow(const Row& row) {
  const std::string outcome = RowRun(row).Run();
  const std::string expected = test_support::keyboard::ExpectedOnRealControls(row);
  Say("windows: " + outcome);
  if (outcome != expected) {
    Say("expected: " + expected);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto& rows = test_support::keyboard::kRows;
  if (argc == 2 && std::string_view(argv[1]) == "list") {
    List();
    return 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "run") {
    const size_t row = std::strtoul(argv[2], nullptr, 10);
    if (row < rows.size()) {
      return RunRow(rows[row]);
    }
  }
  std::fprintf(stderr, "usage: skvset_keyboard_rows.exe list | run ROW (0 to %zu)\n",
               rows.size() - 1);
  return 2;
}
