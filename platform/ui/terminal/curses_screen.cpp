#define NCURSES_WIDECHAR 1
#include "platform/ui/terminal/curses_screen.h"

#include <curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace terminal {
namespace {

// Mouse reports: clicks, in the SGR form that carries any column.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

// The signals whose default action ends the process, besides those the signal pipe turns into
// a quit (and the real-time ones, which have no fixed numbers): the terminal is given back
// before each of them ends the process as it would have.
constexpr std::array kEndingSignals{
    SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGSYS,  SIGTRAP, SIGPIPE, SIGALRM,
    SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
};

// What a crash handler needs to give the terminal back. Signal handlers and atexit reach
// nothing but statics, so this is the one piece of process-wide state; it is written before
// the handlers are installed and only read by them.
struct Restore {
  termios saved{};
  std::array<char, 256> sequence{};  // leave the alternate screen, show the cursor, mouse off
  size_t length = 0;
  volatile sig_atomic_t active = 0;
};

Restore& TheRestore() {
  static Restore restore;
  return restore;
}

void RestoreNow() {
  Restore& r = TheRestore();
  if (r.active == 0) {
    return;
  }
  r.active = 0;
  ssize_t ignored = write(STDOUT_FILENO, r.sequence.data(), r.length);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &r.saved);
}

void OnEndingSignal(int sig) {
  RestoreNow();
  signal(sig, SIG_DFL);
  raise(sig);
}

void Append(Restore& r, std::string_view text) {
  size_t room = r.sequence.size() - r.length;
  size_t n = std::min(room, text.size());
  std::memcpy(r.sequence.data() + r.length, text.data(), n);
  r.length += n;
}

// A string capability of the current terminal; nullptr when it has none.
const char* Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] == '\0') {
    return nullptr;
  }
  return value;
}

void AppendCapability(Restore& r, const char* name) {
  if (const char* value = Capability(name)) {
    Append(r, value);
  }
}

bool HasMouse() { return Capability("kmous") != nullptr; }

void WriteAll(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n <= 0) {
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

attr_t ToCurses(uint8_t attr) {
  attr_t out = A_NORMAL;
  if ((attr & kBold) != 0) {
    out |= A_BOLD;
  }
  if ((attr & kReverse) != 0) {
    out |= A_REVERSE;
  }
  if ((attr & kUnderline) != 0) {
    out |= A_UNDERLINE;
  }
  if ((attr & kDim) != 0) {
    out |= A_DIM;
  }
  return out;
}

// The TERM value in quotes, a long one cut to its first 64 bytes with its length added.
std::string TypeText(std::string_view term) {
  constexpr size_t kShown = 64;
  if (term.size() <= kShown) {
    return "\"" + std::string(term) + "\"";
  }
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(term[cut]) & 0xC0) == 0x80) {
    --cut;  // not inside a UTF-8 sequence
  }
  return "\"" + std::string(term.substr(0, cut)) + "...\" (" + std::to_string(term.size()) +
         " bytes)";
}

// The checks read descriptions only: given no terminal, curses leaves the modes and the size of
// the real one alone, which the screen reads again when it opens.
constexpr int kNoTerminal = -1;

// Whether curses finds terminal descriptions at all: the one of the plainest terminal.
bool DescriptionsInstalled() {
  int status = 0;
  if (setupterm("dumb", kNoTerminal, &status) != OK) {
    return false;
  }
  del_curterm(cur_term);
  return true;
}

}  // namespace

bool CursesScreen::Usable(std::string* error) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    *error = "standard input and output must be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "TERM is not set, so the kind of terminal is unknown";
    return false;
  }
  const std::string type = TypeText(term);
  int status = 0;
  if (setupterm(term, kNoTerminal, &status) != OK) {
    // curses says -1 for a name it refuses (one too long) as for a missing database.
    *error = status == -1 && !DescriptionsInstalled()
                 ? "no terminal descriptions are installed"
                 : "the terminal type " + type + " is unknown here";
    return false;
  }
  const bool addressable = Capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) {
    *error = "a terminal of type " + type + " cannot move its cursor, so no screen can be drawn";
    return false;
  }
  return true;
}

std::unique_ptr<CursesScreen> CursesScreen::Open(std::string* error) {
  Restore& restore = TheRestore();
  if (tcgetattr(STDIN_FILENO, &restore.saved) != 0) {
    *error = "cannot read the terminal's settings";
    return nullptr;
  }
  // The size is the terminal's own: COLUMNS and LINES left in the environment by a shell, or
  // by a terminal of another size, would draw the sheet for a screen that is not there.
  use_env(FALSE);
  use_tioctl(TRUE);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    *error = std::string("cannot drive a terminal of type \"") + std::getenv("TERM") + "\"";
    return nullptr;
  }
  std::unique_ptr<CursesScreen> self(new CursesScreen);
  self->screen_ = screen;
  self->shown_ = ShownFrame(COLS, LINES);
  // newterm has already set cbreak mode and turned the echo off in the terminal.
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Keys are read by the front-end, which draws each frame whole; curses need not look for
  // typed-ahead input with a poll of its own, several times a frame.
  typeahead(-1);
  bool mouse = HasMouse();
  self->mouse_ = mouse;

  restore.length = 0;
  if (mouse) {
    Append(restore, kMouseOff);
  }
  AppendCapability(restore, "sgr0");
  AppendCapability(restore, "cnorm");
  AppendCapability(restore, "rmcup");
  restore.active = 1;
  static const bool registered = [] { return std::atexit(RestoreNow) == 0; }();
  (void)registered;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int sig : kEndingSignals) {
    sigaction(sig, &action, nullptr);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    sigaction(sig, &action, nullptr);
  }
  if (mouse) {
    WriteAll(kMouseOn);
  }
  // Until the screen has once left and resumed, curses writes out at every cursor move, so the
  // first frame would reach the terminal in a write per line; left before anything is drawn, it
  // resumes at the first refresh and sends each frame whole.
  endwin();
  return self;
}

CursesScreen::~CursesScreen() {
  Restore& restore = TheRestore();
  if (restore.active != 0) {
    if (mouse_) {
      // Mouse reports off before curses leaves; the rest endwin does itself.
      WriteAll(kMouseOff);
    }
    restore.active = 0;
  }
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  // The ending signals keep their handlers: with nothing to give back, each re-raises at once
  // as the default would, and an exit spends no call per signal on undoing them.
}

int CursesScreen::width() const { return COLS; }
int CursesScreen::height() const { return LINES; }

void CursesScreen::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  shown_.Forget();
  Repaint();
}

void CursesScreen::Repaint() { clearok(curscr, TRUE); }

void CursesScreen::Suspend() {
  if (mouse_) {
    WriteAll(kMouseOff);
  }
  endwin();
}

void CursesScreen::Resume() {
  // The shell may have set the line as it likes while the job was stopped.
  reset_prog_mode();
  if (mouse_) {
    WriteAll(kMouseOn);
  }
  Resize();
}

void CursesScreen::Show(const Grid& grid) {
  const int rows = std::min(grid.height(), LINES);
  const int cols = std::min(grid.width(), COLS);
  // Cells that follow each other on a row go to curses as one string, copied in one call.
  std::vector<cchar_t> run;
  int runX = 0;
  int runY = -1;
  int nextX = 0;
  auto flush = [&] {
    if (!run.empty()) {
      mvadd_wchnstr(runY, runX, run.data(), static_cast<int>(run.size()));
      run.clear();
    }
  };
  shown_.Update(grid, [&](int x, int y, const Cell& cell) {
    if (x >= cols || y >= rows) {
      return;
    }
    if (y != runY || x != nextX) {
      flush();
      runX = x;
      runY = y;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
    attr_t attr = ToCurses(cell.attr);
    int width = CharWidth(cell.ch);
    if (width == 2 && x + 1 >= cols) {
      text[0] = L' ';  // half of a wide character does not fit
      attr = A_NORMAL;
      width = 1;
    }
    cchar_t out;
    setcchar(&out, text, attr, 0, nullptr);
    run.push_back(out);
    nextX = x + width;
  });
  flush();
  // Placed even where it is hidden, and shown by a terminal that cannot hide it.
  curs_set(grid.cursorVisible() ? 1 : 0);
  move(std::max(0, std::min(grid.cursorY(), rows - 1)),
       std::max(0, std::min(grid.cursorX(), cols - 1)));
  refresh();
}

void CursesScreen::Bell() { beep(); }

}  // namespace terminal
