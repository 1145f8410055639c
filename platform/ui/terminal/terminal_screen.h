#pragma once
// The terminal itself: copies a grid to it through its terminfo description and gives it back as
// it was on every way out, a crash of the program and every other signal that ends it included.
// The only file that knows terminfo.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/terminal/grid.h"

namespace terminal {

// The strings of a terminal's description that frames are written with, as terminfo holds them
// (parameters and padding not expanded); nullptr for one the terminal lacks.
struct Capabilities {
  const char* clear = nullptr;  // clears the screen and homes the cursor
  const char* cup = nullptr;    // to row, column
  const char* hpa = nullptr;    // to a column of the row
  const char* vpa = nullptr;    // to a row in the column
  const char* cuf = nullptr;    // right by n columns
  const char* cub1 = nullptr;   // left by one column
  const char* cub = nullptr;    // left by n columns
  const char* cr = nullptr;
  const char* el = nullptr;   // blanks the rest of the row
  const char* ech = nullptr;  // blanks n cells from the cursor, which stays
  const char* sgr0 = nullptr;
  const char* rmacs = nullptr;  // the normal character set, which sgr0 and sgr may also choose
  const char* sgr = nullptr;    // every attribute at once
  const char* bold = nullptr;
  const char* rev = nullptr;
  const char* smul = nullptr;
  const char* dim = nullptr;
  const char* civis = nullptr;
  const char* cnorm = nullptr;
  bool am = false;    // writing the last column wraps the cursor
  bool xenl = false;  // ... only once the next character comes, so the last cell can be written
};

// A capability with one or two numeric parameters, as a frame writes it. Where it has the plain
// ANSI form ("\E[", "%i" or not, "%p1%d", ";%p2%d" or not, one final letter), as the terminals
// in use do, the digits are written here; any other form is formatted by terminfo, once for each
// pair of parameters.
class Parameterised {
 public:
  explicit Parameterised(const char* string);
  bool present() const { return string_ != nullptr; }
  bool plain() const { return final_ != 0; }
  // The string with these parameters, without padding; valid until the next call.
  std::string_view operator()(int p1, int p2 = 0);

 private:
  const char* string_;
  bool oneBased_ = false;  // "%i"
  bool two_ = false;
  char final_ = 0;  // 0: not the plain form
  std::array<char, 32> digits_{};
  // Formatted by terminfo, by both parameters; kept to a screen's worth of places.
  std::unordered_map<uint64_t, std::string> formatted_;
};

// What a terminal is sent to show a frame: only the cells that differ from the frame it shows,
// the cursor moved only where it is not already, attributes changed only where they change.
class FrameWriter {
 public:
  // `caps` must outlive the writer. The terminal's contents are unknown until the first frame.
  FrameWriter(const Capabilities& caps, int width, int height);
  // The terminal is of this size and shows what nobody knows: the next frame clears it first.
  void Clear(int width, int height);
  // Appends to `out` what turns the terminal's screen into `grid`, its cursor as the grid says.
  void Write(const Grid& grid, std::string& out);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void WriteCell(const Grid& grid, int x, int y, const Cell& cell, std::string& out);
  // The shortest way to move the cursor to (x, y), where it does not stand; `row` is the grid's
  // row y. Valid until the next call.
  std::string_view Way(const Cell* row, int x, int y);
  // `reset`, without the choice of the normal character set where that is known to be made.
  std::string_view Reset(const std::string& reset) const;
  void Move(const Cell* row, int x, int y, std::string& out);
  // Erases the blank cell (x, y) and the blanks after it, where that is shorter than writing
  // them; false where it is not.
  bool Erase(const Cell* row, int x, int y, int end, std::string& out);
  void Attributes(uint8_t attr, std::string& out);

  const Capabilities& caps_;
  int width_;
  int height_;
  ShownFrame shown_{0, 0};
  bool clear_ = true;
  int cursorX_ = -1;  // -1: not known
  int cursorY_ = -1;
  int attr_ = -1;         // the attributes in effect; -1: not known
  bool charset_ = false;  // whether the normal character set is known to be chosen
  int visible_ = -1;      // whether the cursor shows; -1: not known
  int erasedY_ = -1;      // the row of the last erase in this frame
  int erasedTo_ = 0;      // the column it erased up to
  Parameterised cup_;
  Parameterised hpa_;
  Parameterised vpa_;
  Parameterised cuf_;
  Parameterised cub_;
  Parameterised ech_;
  std::array<std::string, 16> sgr_;  // by attributes, as formatted
  std::string sgr0_;
  std::string built_;  // a way that Way put together
};

class TerminalScreen {
 public:
  // Whether standard input and output are a terminal that a full screen can be drawn on (a
  // known type with cursor addressing); false with the reason in `error`. The description read
  // is kept for Open.
  static bool Usable(std::string* error);
  // Takes over the terminal on standard input and output, which the caller has found Usable;
  // nullptr with the reason in `error`.
  static std::unique_ptr<TerminalScreen> Open(std::string* error);
  ~TerminalScreen();  // gives the terminal back
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  int width() const { return writer_.width(); }
  int height() const { return writer_.height(); }
  // Takes the terminal's size anew, after it changed.
  void Resize();
  // Draws everything again at the next Show, whatever the terminal now holds.
  void Repaint();
  // Gives the terminal back for a stop of the job, mouse reports included.
  void Suspend();
  // Takes it again once the job goes on, at its current size, and draws everything anew at the
  // next Show; a Show while it is given back (a stop that did not happen) takes it itself.
  void Resume();
  void Show(const Grid& grid);
  void Bell();
  // The terminal's signal keys (Ctrl-C, Ctrl-\ and Ctrl-Z, or what its settings name), which
  // its line leaves to the program while the screen is ours: taken out of the `size` bytes read
  // and signalled as the terminal would. Returns how many bytes are left.
  size_t TakeSignalKeys(char* bytes, size_t size) const;

 private:
  TerminalScreen(const Capabilities& caps, int width, int height);
  // Leaves the alternate screen with the cursor shown, bracketed paste and mouse reports off,
  // and the line as it was.
  void GiveBack();
  // Takes the line; the alternate screen, bracketed paste and mouse reports go on with the
  // next frame, in the same write.
  void Take();

  FrameWriter writer_;
  std::string taking_;  // what turns the screen's modes on, sent before the next frame
  std::string out_;     // kept from frame to frame, not allocated anew
  bool mouse_ = false;
  bool suspended_ = false;
};

}  // namespace terminal
