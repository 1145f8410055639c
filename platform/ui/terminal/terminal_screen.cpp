#include "platform/ui/terminal/terminal_screen.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/text/utf.h"

// Last: the header defines a macro for each capability's long name.
#include <term.h>

namespace terminal {
namespace {

// Mouse reports: clicks, in the SGR form that carries any column.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Bracketed paste: the terminal marks a paste, so that none of its bytes is taken for a key. A
// terminal without the mode ignores it.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// The crash signals: nothing can be trusted to go on after them, so the terminal is given back
// and each ends the process as it would have. Every other signal that ends the process takes
// the quit path (kernel::CatchEndingSignals).
constexpr std::array kCrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

// What a crash handler needs to give the terminal back. Signal handlers and atexit reach
// nothing but statics, so this is the one piece of process-wide state; it is written before
// the handlers are installed and only read by them.
struct Restore {
  termios saved{};
  std::array<char, 256> sequence{};  // what Leaving gives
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

void OnCrashSignal(int sig) {
  RestoreNow();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A capability's string without its padding ("$<5>"), which only matters at a baud rate that
// no pseudo-terminal has.
void Append(std::string& out, const char* text) {
  if (text == nullptr) {
    return;
  }
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>')) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
}

// A signal that ends the program breaks off a write or a drain; what gives the terminal back
// after it must still go out whole.
void WriteAll(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void SetModes(const termios& modes) {
  while (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
}

// The modes a full screen reads keys in: each key at once, not echoed, Enter as CR, and output
// sent as it is. Neither flow control nor the signal keys, so that the line hands the bytes on
// without looking at each (a long paste costs a copy); TakeSignalKeys signals for them.
termios ProgramModes(const termios& shell) {
  termios modes = shell;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

struct SignalKey {
  int index;  // in c_cc
  int sig;
};
constexpr std::array kSignalKeys{SignalKey{VINTR, SIGINT}, SignalKey{VQUIT, SIGQUIT},
                                 SignalKey{VSUSP, SIGTSTP}};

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

// The description is read without a terminal: the modes and the size of the real one are left
// alone until the screen opens.
constexpr int kNoTerminal = -1;
// What setupterm returns once it has read a description (curses' OK).
constexpr int kSetUp = 0;

// Whether terminal descriptions are installed at all: the one of the plainest terminal.
bool DescriptionsInstalled() {
  int status = 0;
  if (setupterm("dumb", kNoTerminal, &status) != kSetUp) {
    return false;
  }
  del_curterm(cur_term);
  return true;
}

// A string capability of the current terminal, `value` as the header's macro reads it from the
// description (without a search by name, as tigetstr makes); nullptr when it has none.
const char* String(const char* value) {
  if (value == nullptr || value == reinterpret_cast<const char*>(-1) || value[0] == '\0') {
    return nullptr;
  }
  return value;
}

constexpr int kNoRow = -1;

// What leaves the program's screen: bracketed paste and mouse reports off, the attributes
// reset, the cursor shown (moved to the start of `row` first, unless kNoRow) and the alternate
// screen left.
std::string Leaving(bool mouse, int row) {
  std::string out(kPasteOff);
  if (mouse) {
    out += kMouseOff;
  }
  Append(out, String(exit_attribute_mode));
  if (row != kNoRow) {
    Append(out, tiparm(String(cursor_address), row, 0));
  }
  Append(out, String(cursor_normal));
  Append(out, String(exit_ca_mode));
  return out;
}

// The description Usable read, kept for Open.
TERMINAL*& Kept() {
  static TERMINAL* kept = nullptr;
  return kept;
}

Capabilities& TheCapabilities() {
  static Capabilities caps;
  return caps;
}

void ReadCapabilities(Capabilities& caps) {
  caps.clear = String(clear_screen);
  caps.cup = String(cursor_address);
  caps.hpa = String(column_address);
  caps.vpa = String(row_address);
  caps.cuf = String(parm_right_cursor);
  caps.cub1 = String(cursor_left);
  caps.cub = String(parm_left_cursor);
  caps.cr = String(carriage_return);
  caps.el = String(clr_eol);
  caps.ech = String(erase_chars);
  caps.sgr0 = String(exit_attribute_mode);
  caps.rmacs = String(exit_alt_charset_mode);
  caps.sgr = String(set_attributes);
  caps.bold = String(enter_bold_mode);
  caps.rev = String(enter_reverse_mode);
  caps.smul = String(enter_underline_mode);
  caps.dim = String(enter_dim_mode);
  caps.civis = String(cursor_invisible);
  caps.cnorm = String(cursor_normal);
  caps.am = auto_right_margin > 0;
  caps.xenl = eat_newline_glitch > 0;
}

// The terminal's own size: COLUMNS and LINES left in the environment by a shell, or by a
// terminal of another size, would draw the sheet for a screen that is not there. The
// description's size only where the terminal gives none.
bool TerminalSize(int* width, int* height) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    *width = size.ws_col;
    *height = size.ws_row;
    return true;
  }
  *width = tigetnum(const_cast<char*>("cols"));
  *height = tigetnum(const_cast<char*>("lines"));
  return *width > 0 && *height > 0;
}

constexpr uint8_t kAttrMask = kBold | kReverse | kUnderline | kDim;
static_assert(kAttrMask < 16);  // FrameWriter::sgr_ has one string for each

struct AttrCapability {
  uint8_t attr;
  const char* Capabilities::*string;
};
constexpr std::array kAttrCapabilities{
    AttrCapability{kBold, &Capabilities::bold},
    AttrCapability{kReverse, &Capabilities::rev},
    AttrCapability{kUnderline, &Capabilities::smul},
    AttrCapability{kDim, &Capabilities::dim},
};
static_assert([] {
  uint8_t all = 0;
  for (const AttrCapability& a : kAttrCapabilities) {
    all |= a.attr;
  }
  return all == kAttrMask;
}());

bool Blank(const Cell& cell) { return cell == Cell{}; }

// Unchanged cells are written again to step over them only this far: a move costs about as
// many bytes.
constexpr int kLongestGap = 8;
// A run of blanks is erased in place from this length: the erase and the move past it cost
// about as many bytes.
constexpr int kWorthErasing = 2 * kLongestGap;
// Strings formatted by terminfo kept: a screen's layout moves to far fewer places than this.
constexpr size_t kMostFormatted = 4096;

// What introduces an ANSI control sequence, and the bytes that end one.
constexpr std::string_view kCsi = "\x1b[";
constexpr char kFirstFinal = 0x40;
constexpr char kLastFinal = 0x7E;

}  // namespace

Parameterised::Parameterised(const char* string) : string_(string) {
  if (string == nullptr) {
    return;
  }
  std::string_view rest(string);
  auto take = [&](std::string_view part) {
    const bool found = rest.starts_with(part);
    if (found) {
      rest.remove_prefix(part.size());
    }
    return found;
  };
  if (!take(kCsi)) {
    return;
  }
  const bool oneBased = take("%i");
  if (!take("%p1%d")) {
    return;
  }
  const bool two = take(";%p2%d");
  if (rest.size() == 1 && rest[0] >= kFirstFinal && rest[0] <= kLastFinal) {
    oneBased_ = oneBased;
    two_ = two;
    final_ = rest[0];
  }
}

std::string_view Parameterised::operator()(int p1, int p2) {
  if (plain()) {
    char* const first = digits_.data();
    char* const last = first + digits_.size();
    char* end = std::copy(kCsi.begin(), kCsi.end(), first);
    const int base = oneBased_ ? 1 : 0;
    end = std::to_chars(end, last, p1 + base).ptr;
    if (two_) {
      *end++ = ';';
      end = std::to_chars(end, last, p2 + base).ptr;
    }
    *end++ = final_;
    return {first, static_cast<size_t>(end - first)};
  }
  if (formatted_.size() > kMostFormatted) {
    formatted_.clear();
  }
  std::string& formatted = formatted_[static_cast<uint64_t>(static_cast<uint32_t>(p1)) << 32 |
                                      static_cast<uint32_t>(p2)];
  if (formatted.empty()) {
    Append(formatted, tiparm(string_, p1, p2));
  }
  return formatted;
}

FrameWriter::FrameWriter(const Capabilities& caps, int width, int height)
    : caps_(caps),
      width_(width),
      height_(height),
      cup_(caps.cup),
      hpa_(caps.hpa),
      vpa_(caps.vpa),
      cuf_(caps.cuf),
      cub_(caps.cub),
      ech_(caps.ech) {}

void FrameWriter::Clear(int width, int height) {
  width_ = width;
  height_ = height;
  clear_ = true;
  attr_ = -1;
  charset_ = false;
  visible_ = -1;
}

std::string_view FrameWriter::Reset(const std::string& reset) const {
  // The writer never leaves the normal character set: once chosen it need not be again. A reset
  // chooses it first (xterm's designation) or last (the shift-in of screen and tmux).
  const std::string_view normal = caps_.rmacs != nullptr ? caps_.rmacs : "";
  std::string_view shorter = reset;
  if (!charset_ || normal.empty() || shorter.size() <= normal.size()) {
    return shorter;
  }
  if (shorter.starts_with(normal)) {
    shorter.remove_prefix(normal.size());
  } else if (shorter.ends_with(normal)) {
    shorter.remove_suffix(normal.size());
  }
  return shorter;
}

void FrameWriter::Attributes(uint8_t attr, std::string& out) {
  attr &= kAttrMask;
  if (attr == attr_) {
    return;
  }
  // An attribute can be added alone but not taken away: that resets them all.
  const bool reset = attr_ < 0 || (attr_ & ~attr) != 0;
  if (reset && sgr0_.empty()) {
    Append(sgr0_, caps_.sgr0);
  }
  std::string added(reset ? Reset(sgr0_) : std::string_view());
  for (const AttrCapability& a : kAttrCapabilities) {
    if ((attr & a.attr) != 0 && (reset || (attr_ & a.attr) == 0)) {
      Append(added, caps_.*a.string);
    }
  }
  if (reset && caps_.sgr != nullptr) {
    std::string& all = sgr_[attr];
    if (all.empty()) {
      Append(all, tiparm(caps_.sgr, 0, (attr & kUnderline) != 0, (attr & kReverse) != 0, 0,
                         (attr & kDim) != 0, (attr & kBold) != 0, 0, 0, 0));
    }
    if (const std::string_view shorter = Reset(all); shorter.size() < added.size()) {
      added = shorter;
    }
  }
  out += added;
  attr_ = attr;
  charset_ = charset_ || reset;
}

std::string_view FrameWriter::Way(const Cell* row, int x, int y) {
  std::string_view best;
  bool found = false;
  auto consider = [&](std::string_view candidate) {
    if (!found || candidate.size() < best.size()) {
      best = candidate;
      found = true;
    }
  };
  const bool known = cursorX_ >= 0 && cursorY_ >= 0;
  built_.clear();
  if (known && y == cursorY_) {
    if (x > cursorX_ && x - cursorX_ <= kLongestGap && row != nullptr) {
      // Unchanged cells written again, when they are plain text in the attributes in effect.
      bool plain = true;
      for (int k = cursorX_; k < x && plain; ++k) {
        plain =
            !row[k].continuation && CharWidth(row[k].ch) == 1 && (row[k].attr & kAttrMask) == attr_;
        text::AppendUtf8(built_, row[k].ch);
      }
      if (plain) {
        consider(built_);
      }
    }
    if (x < cursorX_ && cursorX_ - x <= kLongestGap && caps_.cub1 != nullptr) {
      for (int k = x; k < cursorX_; ++k) {
        Append(built_, caps_.cub1);
      }
      consider(built_);
    }
    if (x == 0 && caps_.cr != nullptr) {
      consider(caps_.cr);
    }
    if (hpa_.present()) {
      consider(hpa_(x));
    }
    if (x > cursorX_ && cuf_.present()) {
      consider(cuf_(x - cursorX_));
    }
    if (x < cursorX_ && cub_.present()) {
      consider(cub_(cursorX_ - x));
    }
    if (hpa_.present() || (x > cursorX_ && cuf_.present()) || (x < cursorX_ && cub_.present())) {
      return best;  // a move within the row is never longer than one that names the row too
    }
  } else if (known && vpa_.present() && (x == cursorX_ || (x == 0 && caps_.cr != nullptr))) {
    Append(built_, x == cursorX_ ? "" : caps_.cr);
    built_ += vpa_(y);
    consider(built_);
  }
  consider(cup_(y, x));
  return best;
}

void FrameWriter::Move(const Cell* row, int x, int y, std::string& out) {
  if (x == cursorX_ && y == cursorY_) {
    return;  // most cells are written where the last one left the cursor
  }
  out += Way(row, x, y);
  cursorX_ = x;
  cursorY_ = y;
}

bool FrameWriter::Erase(const Cell* row, int x, int y, int end, std::string& out) {
  const int blanks = BlankCells(row + x, end - x);
  int from = x;
  bool toEnd = false;
  if (x + blanks == end && caps_.el != nullptr &&
      blanks > static_cast<int>(std::strlen(caps_.el))) {
    // The rest of the row becomes blank: erased from wherever that is cheapest to reach.
    int first = x;
    while (first > 0 && Blank(row[first - 1])) {
      --first;
    }
    if (cursorY_ == y && cursorX_ >= first && cursorX_ <= x) {
      from = cursorX_;
    } else if (first < x) {
      const size_t fromFirst = Way(row, first, y).size();
      if (fromFirst < Way(row, x, y).size()) {
        from = first;
      }
    }
    toEnd = true;
  } else if (!ech_.present() || blanks < kWorthErasing) {
    return false;
  }
  Move(row, from, y, out);
  Attributes(kPlain, out);
  if (toEnd) {
    Append(out, caps_.el);
  } else {
    out += ech_(blanks);  // a long run of blanks inside the row, erased in place
  }
  erasedY_ = y;
  erasedTo_ = x + blanks;
  return true;
}

void FrameWriter::WriteCell(const Grid& grid, int x, int y, const Cell& cell, std::string& out) {
  if (x >= width_ || y >= height_) {
    return;
  }
  const Cell* row = grid.Row(y);
  if ((y == erasedY_ && x < erasedTo_) ||
      (Blank(cell) && Erase(row, x, y, std::min(grid.width(), width_), out))) {
    return;
  }
  char32_t ch = cell.ch;
  uint8_t attr = cell.attr;
  int width = CharWidth(ch);
  if (width == 2 && x + 1 >= width_) {
    ch = U' ';  // half of a wide character does not fit
    attr = kPlain;
    width = 1;
  }
  if (caps_.am && !caps_.xenl && x + width >= width_ && y == height_ - 1) {
    return;  // writing the last cell would scroll the whole screen up
  }
  // Most cells stand where the last one left the cursor, in its attributes: no call for them.
  if (x != cursorX_ || y != cursorY_) {
    Move(row, x, y, out);
  }
  if ((attr & kAttrMask) != attr_) {
    Attributes(attr, out);
  }
  text::AppendUtf8(out, ch);
  cursorX_ = x + width;
  if (cursorX_ >= width_) {
    cursorX_ = -1;  // at the margin, the terminals differ on where the cursor stands
  }
}

void FrameWriter::Write(const Grid& grid, std::string& out) {
  if (clear_) {
    // Without a way to clear, every cell is written: a frame of no size is shown.
    Append(out, caps_.clear);
    const bool cleared = caps_.clear != nullptr;
    shown_ = cleared ? ShownFrame(grid.width(), grid.height()) : ShownFrame(0, 0);
    cursorX_ = cleared ? 0 : -1;
    cursorY_ = cleared ? 0 : -1;
    clear_ = false;
  }
  const bool visible = grid.cursorVisible();
  if (!visible && visible_ != 0) {
    Append(out, caps_.civis);  // before the cells, so that the cursor is not seen moving
  }
  erasedY_ = -1;
  shown_.Update(grid, [&](int x, int y, const Cell& cell) { WriteCell(grid, x, y, cell, out); });
  const int rows = std::min(grid.height(), height_);
  const int cols = std::min(grid.width(), width_);
  // Placed even where it is hidden, and shown by a terminal that cannot hide it.
  const int y = std::max(0, std::min(grid.cursorY(), rows - 1));
  Move(y < grid.height() ? grid.Row(y) : nullptr, std::max(0, std::min(grid.cursorX(), cols - 1)),
       y, out);
  if (visible && visible_ != 1) {
    Append(out, caps_.cnorm);
  }
  visible_ = visible ? 1 : 0;
}

bool TerminalScreen::Usable(std::string* error) {
  if (Kept() != nullptr) {
    return true;
  }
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
  if (setupterm(term, kNoTerminal, &status) != kSetUp) {
    // terminfo says -1 for a name it refuses (one too long) as for a missing database.
    *error = status == -1 && !DescriptionsInstalled()
                 ? "no terminal descriptions are installed"
                 : "the terminal type " + type + " is unknown here";
    return false;
  }
  if (String(cursor_address) == nullptr) {
    del_curterm(cur_term);
    *error = "a terminal of type " + type + " cannot move its cursor, so no screen can be drawn";
    return false;
  }
  Kept() = cur_term;
  ReadCapabilities(TheCapabilities());
  return true;
}

TerminalScreen::TerminalScreen(const Capabilities& caps, int width, int height)
    : writer_(caps, width, height) {
  // A whole frame of a common screen, so that the first is not written into a growing string.
  constexpr size_t kFrameBytes = 4096;
  out_.reserve(kFrameBytes);
}

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::string* error) {
  if (!Usable(error)) {
    return nullptr;
  }
  set_curterm(Kept());
  Restore& restore = TheRestore();
  if (tcgetattr(STDIN_FILENO, &restore.saved) != 0) {
    *error = "cannot read the terminal's settings";
    return nullptr;
  }
  int width = 0;
  int height = 0;
  if (!TerminalSize(&width, &height)) {
    *error = "cannot find the size of the terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> self(new TerminalScreen(TheCapabilities(), width, height));
  self->mouse_ = String(key_mouse) != nullptr;

  // What gives the terminal back from anywhere, a signal handler included.
  const std::string sequence = Leaving(self->mouse_, kNoRow);
  restore.length = std::min(sequence.size(), restore.sequence.size());
  std::memcpy(restore.sequence.data(), sequence.data(), restore.length);
  restore.active = 1;
  static const bool registered = [] { return std::atexit(RestoreNow) == 0; }();
  (void)registered;
  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int sig : kCrashSignals) {
    sigaction(sig, &action, nullptr);
  }
  self->Take();
  return self;
}

TerminalScreen::~TerminalScreen() {
  Restore& restore = TheRestore();
  if (restore.active != 0) {
    GiveBack();
    restore.active = 0;
  }
  // The crash signals keep their handlers: with nothing to give back, each re-raises at once
  // as the default would, and an exit spends no call per signal on undoing them.
}

void TerminalScreen::Take() {
  SetModes(ProgramModes(TheRestore().saved));
  taking_ = kPasteOn;
  if (mouse_) {
    taking_ += kMouseOn;
  }
  Append(taking_, String(enter_ca_mode));
}

void TerminalScreen::GiveBack() {
  // The bottom row, where a terminal without an alternate screen goes on below the sheet.
  WriteAll(Leaving(mouse_, height() - 1));
  SetModes(TheRestore().saved);
  taking_.clear();
}

size_t TerminalScreen::TakeSignalKeys(char* bytes, size_t size) const {
  const termios& shell = TheRestore().saved;
  char* end = bytes + size;
  for (const SignalKey& key : kSignalKeys) {
    const cc_t ch = shell.c_cc[key.index];
    if (ch == _POSIX_VDISABLE ||
        std::memchr(bytes, ch, static_cast<size_t>(end - bytes)) == nullptr) {
      continue;
    }
    end = std::remove(bytes, end, static_cast<char>(ch));
    kill(0, key.sig);  // to the job's process group, as the terminal signals its foreground job
  }
  return static_cast<size_t>(end - bytes);
}

void TerminalScreen::Resize() {
  int width = 0;
  int height = 0;
  if (!TerminalSize(&width, &height)) {
    width = writer_.width();
    height = writer_.height();
  }
  writer_.Clear(width, height);
}

void TerminalScreen::Repaint() { writer_.Clear(writer_.width(), writer_.height()); }

void TerminalScreen::Suspend() {
  GiveBack();
  suspended_ = true;
}

void TerminalScreen::Resume() {
  // The shell may have set the line as it likes while the job was stopped.
  Take();
  Resize();
  suspended_ = false;
}

void TerminalScreen::Show(const Grid& grid) {
  if (suspended_) {
    Resume();
  }
  out_ = taking_;
  taking_.clear();
  writer_.Write(grid, out_);
  WriteAll(out_);
}

void TerminalScreen::Bell() {
  std::string out;
  Append(out, String(bell));
  WriteAll(out);
}

}  // namespace terminal
