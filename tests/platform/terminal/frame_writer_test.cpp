// What the terminal is sent for a frame, over a fixed description with xterm's strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/terminal_screen.h"

namespace terminal_test {
namespace {

using terminal::Capabilities;
using terminal::FrameWriter;
using terminal::Grid;

// The strings are in terminfo's notation: %i adds one to both parameters, so a move to column 2 of
// row 1, counted from zero, goes out as ^[[2;3H, the row first. They are literals, so a copied
// description stays valid.
Capabilities Xterm() {
  Capabilities caps;
  caps.clear = "\x1b[H\x1b[2J";
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.hpa = "\x1b[%i%p1%dG";
  caps.vpa = "\x1b[%i%p1%dd";
  caps.cuf = "\x1b[%p1%dC";
  caps.cub1 = "\b";
  caps.cub = "\x1b[%p1%dD";
  caps.cr = "\r";
  caps.el = "\x1b[K";
  caps.ech = "\x1b[%p1%dX";
  caps.sgr0 = "\x1b(B\x1b[m";
  caps.rmacs = "\x1b(B";
  // Parameter 9 picks the character set, and what follows begins with a reset, so this string sets
  // a whole state instead of adding to the old one. Reverse alone gives ^[(B^[[0;7m.
  caps.sgr =
      "%?%p9%t\x1b(0%e\x1b(B%;\x1b[0%?%p6%t;1%;%?%p5%t;2%;%?%p2%t;4%;%?%p1%p3%|%t;7%;%?%p4%t;5%;"
      "%?%p7%t;8%;m";
  caps.bold = "\x1b[1m";
  caps.rev = "\x1b[7m";
  caps.smul = "\x1b[4m";
  caps.dim = "\x1b[2m$<2>";  // padding, which is not sent
  caps.civis = "\x1b[?25l";
  caps.cnorm = "\x1b[?12l\x1b[?25h";
  caps.am = true;
  // After a character in the last column the cursor waits there and wraps only at the next one, so
  // the bottom-right cell can be written without a scroll.
  caps.xenl = true;
  return caps;
}

// Escape as "^[", so that the expected bytes read as they are written.
std::string Readable(const std::string& bytes) {
  // Other control bytes pass unchanged, which is why the shift-in test expects a raw \x0f.
  std::string out;
  for (char c : bytes) {
    out += c == '\x1b' ? "^[" : c == '\r' ? "^M" : c == '\b' ? "^H" : std::string(1, c);
  }
  return out;
}

// Gives the bytes of this one frame. The writer remembers what it has sent, so the result depends
// on the frames written through it before.
std::string Frame(FrameWriter& writer, const Grid& grid) {
  std::string out;
  writer.Write(grid, out);
  return Readable(out);
}

TEST(FrameWriter, SendsWhatChangedTheShortestWay) {
  struct Case {
    const char* name;
    std::function<void(Grid&)> before;  // drawn first; nullptr: the terminal was just taken
    std::function<void(Grid&)> after;   // drawn over it
    std::string sent;                   // for the second frame
    bool eatsNewline = true;            // the description's xenl
    int gridWidth = 30;                 // the terminal's is 30
  };
  const auto none = [](Grid&) {};
  const auto row = [](Grid& g) { g.Put(0, 1, U"abcdefghijklmnopqrstuvwxyz0123"); };
  // The row with its third cell and one more changed.
  const auto changed = [&](int x, std::u32string_view text) {
    // Copies are captured because the returned function outlives this call; the text is a view, so
    // it must come from a literal.
    return [=](Grid& g) {
      row(g);
      // The second change decides the route. For x = 6 the three cells between cost 3 bytes and
      // ^[[7G costs 4, so they are written again; for x = 20 there are 17 cells against the 5
      // bytes of ^[[21G.
      g.Put(2, 1, U"C");
      g.Put(x, 1, text);
    };
  };
  const std::vector<Case> cases{
      {"the first frame: cleared, the cursor hidden first, only what is not blank", nullptr,
       [](Grid& g) { g.Put(2, 1, U"ab", terminal::kReverse); },
       "^[[H^[[2J^[[?25l^[[2;3H^[(B^[[0;7mab^M^[[1d"},
      {"the same frame again: nothing", none, none, ""},
      {"a cell where the cursor is: no move (the attributes unknown after a clear)",
       [](Grid& g) { g.SetCursor(4, 0, false); },
       [](Grid& g) {
         g.Put(4, 0, U"x");
         g.SetCursor(4, 0, false);
       },
       "^[(B^[[mx^H"},
      {"two changes a few cells apart: the cells between written again", row, changed(6, U"G"),
       "^[[2;3HCdefG^M^[[1d"},
      {"changes far apart on a row: a column move", row, changed(20, U"U"),
       "^[[2;3HC^[[21GU^M^[[1d"},
      {"an attribute added: that one alone", row,
       [&](Grid& g) {
         row(g);
         // Bold covers cells 0 and 1, underline cell 1 alone. Bold is therefore still on at b, and
         // only ^[[4m is sent there.
         g.AddAttr(0, 1, 2, terminal::kBold);
         g.AddAttr(1, 1, 1, terminal::kUnderline);
       },
       "^[[2d^[[1ma^[[4mb^M^[[1d"},
      {"an attribute taken away: all reset, the rest set again, the character set kept",
       [&](Grid& g) {
         row(g);
         g.AddAttr(0, 1, 30, terminal::kBold | terminal::kReverse);
       },
       [&](Grid& g) {
         row(g);
         // Cells 1 to 29 look as before, so only the first is sent. It loses bold, which the
         // description can only switch off by a full reset; reverse then has to be set again
         // beside dim.
         g.AddAttr(1, 1, 29, terminal::kBold | terminal::kReverse);
         g.AddAttr(0, 1, 1, terminal::kReverse | terminal::kDim);
       },
       "^[[2d^[[0;2;7ma^M^[[1d"},
      {"the cursor placed a few cells left on its row: back a column at a time", row,
       [&](Grid& g) {
         changed(6, U"G")(g);
         // The cursor stands at column 7 after G, so three ^H take 3 bytes where ^[[5G would take
         // 4.
         g.SetCursor(4, 1, false);
       },
       "^[[2;3HCdefG^H^H^H"},
      {"and far left: a column move, no longer than back by a count", row,
       [&](Grid& g) {
         changed(20, U"U")(g);
         // From column 21 both ^[[10G and ^[[12D are 5 bytes long; on a tie the column move is
         // expected.
         g.SetCursor(9, 1, false);
       },
       "^[[2;3HC^[[21GU^[[10G"},
      {"the rest of a row blank: erased from where it is cheapest to reach", row,
       [](Grid& g) { g.Put(0, 1, U"abc"); }, "^[[2;4H^[[K^M^[[1d"},
      {"a long run of blanks inside a row: erased in place", row,
       [](Grid& g) {
         g.Put(0, 1, U"a");
         // Columns 1 to 28 are blank, hence ^[[28X. Erasing leaves the cursor where it is, so a
         // column move must follow before Z.
         g.Put(29, 1, U"Z");
       },
       "^[[2;2H^[[28X^[[30GZ^[[1;1H"},
      {"a wide character in the terminal's last column: a blank", none,
       [](Grid& g) { g.Put(28, 2, U"xあ"); }, "^[[3;29H^[(B^[[mx ^[[1;1H", true, 31},
      {"the bottom-right cell on a terminal that wraps at once: never written", none,
       [](Grid& g) { g.Put(28, 2, U"yz"); }, "^[[3;29H^[(B^[[my^M^[[1d", false},
      {"nor a wide character's right half in it", none, [](Grid& g) { g.Put(27, 2, U"yあ"); },
       "^[[3;28H^[(B^[[my^M^[[1d", false},
      {"a visible cursor: shown at the end, once", none, [](Grid& g) { g.SetCursor(7, 2, true); },
       "^[[3;8H^[[?12l^[[?25h"},
  };
  const Capabilities xenl = Xterm();
  Capabilities wraps = Xterm();
  wraps.xenl = false;
  for (const Case& c : cases) {
    // The writer has the terminal's 30 columns even when the grid has 31. That is how a wide
    // character can fit the grid and still have its right half outside the terminal.
    FrameWriter writer(c.eatsNewline ? xenl : wraps, 30, 3);
    Grid grid(c.gridWidth, 3);
    if (c.before) {
      c.before(grid);
      Frame(writer, grid);
      // The second frame is drawn from blank, so whatever it does not draw again has to be erased
      // on the terminal.
      grid.Clear();
    }
    c.after(grid);
    EXPECT_EQ(Frame(writer, grid), c.sent) << c.name;
  }
}

// Moves and erases whose digits the writer formats itself where the description has the plain
// ANSI form, and terminfo does in any other: the bytes are the description's either way.
TEST(FrameWriter, FormatsMovesAsTheDescriptionSaysInEveryForm) {
  struct Case {
    const char* name;
    const char* cup;
    const char* hpa;
    const char* ech;
    std::string sent;
  };
  const Capabilities xterm = Xterm();
  // In each case columns 2 to 28 of row 1 turn blank, so the second frame needs a cursor move, an
  // erase of 27 cells, a column move to 29 and a move home. With characters offset by a blank, row
  // 1 is 32 + 1, "!", and column 2 is 32 + 2, the double quote. Without a column move, 27 steps
  // right are sent instead.
  const std::vector<Case> cases{
      {"xterm's", xterm.cup, xterm.hpa, xterm.ech, "^[[2;3H^[[27X^[[30GZ^[[1;1H"},
      {"zero-based", "\x1b[%p1%d;%p2%dH", "\x1b[%p1%dG", xterm.ech, "^[[1;2H^[[27X^[[29GZ^[[0;0H"},
      {"the column first", "\x1b[%i%p2%d;%p1%dH", xterm.hpa, xterm.ech,
       "^[[3;2H^[[27X^[[30GZ^[[1;1H"},
      {"padded", "\x1b[%i%p1%d;%p2%dH$<5>", xterm.hpa, "\x1b[%p1%dX$<2>",
       "^[[2;3H^[[27X^[[30GZ^[[1;1H"},
      {"another final byte", xterm.cup, "\x1b[%i%p1%d`", xterm.ech, "^[[2;3H^[[27X^[[30`Z^[[1;1H"},
      {"characters offset by a blank, no column move", "\x1bY%p1%' '%+%c%p2%' '%+%c", nullptr,
       xterm.ech, "^[Y!\"^[[27X^[[27CZ^[Y  "},
      {"a prefix before the sequence", "\x1b\x1b[%i%p1%d;%p2%dH", xterm.hpa, xterm.ech,
       "^[^[[2;3H^[[27X^[[30GZ^[^[[1;1H"},
  };
  for (const Case& c : cases) {
    Capabilities caps = Xterm();
    caps.cup = c.cup;
    caps.hpa = c.hpa;
    caps.ech = c.ech;
    FrameWriter writer(caps, 30, 3);
    Grid grid(30, 3);
    grid.Put(0, 1, U"abcdefghijklmnopqrstuvwxyz0123");
    Frame(writer, grid);
    grid.Clear();
    grid.Put(0, 1, U"ab");
    grid.Put(29, 1, U"Z");
    EXPECT_EQ(Frame(writer, grid), c.sent) << c.name;
  }
}

// screen and tmux choose the normal character set at the end of a reset, with a shift-in: that
// too is left out once it is known to be chosen.
TEST(FrameWriter, ResetsWithoutTheShiftInOnceItIsKnown) {
  Capabilities caps = Xterm();
  caps.sgr0 = "\x1b[m\x0f";
  caps.rmacs = "\x0f";
  // Without sgr a state is built from sgr0 and the single attribute strings. The first reset
  // carries the shift-in, and the two before b and d are a bare ^[[m.
  caps.sgr = nullptr;
  FrameWriter writer(caps, 30, 3);
  Grid grid(30, 3);
  grid.Put(0, 0, U"a", terminal::kBold);
  grid.Put(1, 0, U"b");
  grid.Put(2, 0, U"c", terminal::kBold);
  grid.Put(3, 0, U"d");
  EXPECT_EQ(Frame(writer, grid), "^[[H^[[2J^[[?25l^[[m\x0f^[[1ma^[[mb^[[1mc^[[md^M");
}

// The screen of a terminal that knows the description above: characters and attributes per
// cell, as xterm keeps them.
class Terminal {
 public:
  Terminal(int width, int height) : width_(width), height_(height), cells_(width * height) {}

  // Each call must hold whole characters and sequences, since an unfinished one is not carried
  // over to the next call. Cursor, attributes and cells do carry over.
  void Feed(const std::string& bytes) {
    const std::u32string input = text::ToUtf32(std::string_view(bytes));
    for (size_t i = 0; i < input.size(); ++i) {
      const char32_t c = input[i];
      if (c == U'\r') {
        x_ = 0;
        pending_ = false;
      } else if (c == U'\b') {
        x_ = std::max(x_ - 1, 0);
        pending_ = false;
      } else if (c == 0x1B && input[i + 1] == U'(') {
        i += 2;  // the character set: always the same here
      } else if (c == 0x1B) {
        // Control starts behind the "^[[" and returns the index of the final byte, which the
        // loop's increment then passes.
        i = Control(input, i + 2);
      } else {
        Print(c);
      }
    }
  }
  // What it shows, as a grid draws it: one line per row, attributes as digits.
  std::string Text() const {
    std::string out;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const Shown& cell = cells_[y * width_ + x];
        // A wide character is printed once, from its left half, while the attributes below get a
        // digit for both of its columns.
        if (!cell.continuation) {
          text::AppendUtf8(out, cell.ch);
        }
      }
      out += '|';
      for (int x = 0; x < width_; ++x) {
        // The four bits reach 15, so values above 9 come out as the characters after "9": 10 is
        // ":" and 15 is "?".
        out += static_cast<char>('0' + cells_[y * width_ + x].attr);
      }
      out += '\n';
    }
    return out;
  }
  int x() const { return x_; }
  int y() const { return y_; }
  bool visible() const { return visible_; }

 private:
  struct Shown {
    char32_t ch = U' ';
    int attr = 0;
    bool continuation = false;
  };
  // Indexed by the SGR number, which must lie in 0 to 7. The bits have to equal the grid's
  // attribute values, because Expected prints those directly.
  static constexpr int kSgrBits[] = {0, 1, 8, 0, 4, 0, 0, 2};  // SGR 1, 2, 4, 7

  // Overwriting one half of a wide character leaves the other half as it was. The writer has to
  // send both cells, or Text will not match.
  void Print(char32_t c) {
    const int w = terminal::CharWidth(c);
    // A wide character with only the last column left wraps too: at column 23 of 24, 23 + 2
    // exceeds the width.
    if (pending_ || x_ + w > width_) {
      x_ = 0;
      y_ = std::min(y_ + 1, height_ - 1);  // never at the bottom here: a scroll is a fault
      pending_ = false;
    }
    cells_[y_ * width_ + x_] = Shown{c, attr_, false};
    if (w == 2) {
      cells_[y_ * width_ + x_ + 1] = Shown{U' ', attr_, true};
    }
    x_ += w;
    if (x_ >= width_) {
      x_ = width_ - 1;
      pending_ = true;
    }
  }

  // Reads the parameters from index i, applies the sequence and returns the index of its final
  // byte. A parameter left out counts as 0, so "2;3H" gives {2, 3} and a bare "H" gives {0}.
  size_t Control(const std::u32string& in, size_t i) {
    std::vector<int> params{0};
    bool question = false;
    for (; i < in.size(); ++i) {
      const char32_t c = in[i];
      if (c == U'?') {
        question = true;
      } else if (c >= U'0' && c <= U'9') {
        params.back() = params.back() * 10 + static_cast<int>(c - U'0');
      } else if (c == U';') {
        params.push_back(0);
      } else {
        break;
      }
    }
    // A count or position that is missing or 0 means 1, as in the bare "H" that goes to the top
    // left.
    const int n = std::max(params[0], 1);
    // Any control sequence ends the waiting wrap, an attribute change included, so the next
    // character would overwrite the last column.
    pending_ = false;
    if (question) {
      // Only mode 25 concerns visibility; the ?12l that comes first in cnorm leaves it alone.
      visible_ = params[0] == 25 ? in[i] == U'h' : visible_;
      return i;
    }
    switch (in[i]) {
      case U'H':
        y_ = n - 1;
        x_ = params.size() > 1 ? std::max(params[1], 1) - 1 : 0;
        break;
      case U'J':
        // The whole screen is blanked whatever the parameter, and the cursor stays, which is why
        // the description's clear goes home first.
        cells_.assign(cells_.size(), Shown{});
        break;
      case U'G':
        x_ = n - 1;
        break;
      case U'd':
        y_ = n - 1;
        break;
      case U'C':
        x_ = std::min(x_ + n, width_ - 1);
        break;
      case U'D':
        x_ = std::max(x_ - n, 0);
        break;
      case U'K':
        Blank(width_ - x_);
        break;
      case U'X':
        // The rows lie one after the other in a single array, so a count past the edge would blank
        // the start of the next row.
        Blank(std::min(n, width_ - x_));
        break;
      case U'm':
        // Parameters apply from left to right: 0;2;7 clears everything, then sets 8 and 2, which
        // Text shows as ":".
        for (int p : params) {
          attr_ = p == 0 ? 0 : attr_ | kSgrBits[p];
        }
        break;
      default:
        ADD_FAILURE() << "a sequence outside the description: " << static_cast<char>(in[i]);
        break;
    }
    return i;
  }

  // Erased cells become plain whatever attributes are current, and the cursor does not move. The
  // caller keeps the count within the row.
  void Blank(int count) {
    for (int k = 0; k < count; ++k) {
      cells_[y_ * width_ + x_ + k] = Shown{};
    }
  }

  int width_;
  int height_;
  std::vector<Shown> cells_;
  int x_ = 0;
  int y_ = 0;
  int attr_ = 0;
  bool pending_ = false;  // written in the last column: the next character wraps
  bool visible_ = true;
};

// What a terminal showing `grid` holds, in the form of Terminal::Text.
std::string Expected(const Grid& grid) {
  std::string out;
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      if (!grid.At(x, y).continuation) {
        text::AppendUtf8(out, grid.At(x, y).ch);
      }
    }
    out += '|';
    for (int x = 0; x < grid.width(); ++x) {
      out += static_cast<char>('0' + grid.At(x, y).attr);
    }
    out += '\n';
  }
  return out;
}

TEST(FrameWriter, AfterManyFramesTheTerminalShowsTheLast) {
  // Random runs of text, attributes, wide characters and blanks, drawn one frame over the
  // other; the terminal must show exactly the last frame, the cursor where it says.
  constexpr int kWidth = 24;
  constexpr int kHeight = 6;
  const Capabilities caps = Xterm();
  // The runs of blanks give the writer something to erase in place, and the wide pieces get cut by
  // later edits and by the right edge.
  const std::u32string pieces[] = {U"abc", U"あい", U"ｶﾀ", U"x", U"     ", U"─┐", U"       z"};
  // The seed is fixed, so a failing frame comes back when the same build runs again.
  std::mt19937 random(7);
  FrameWriter writer(caps, kWidth, kHeight);
  Terminal terminal(kWidth, kHeight);
  Grid grid(kWidth, kHeight);
  for (int frame = 0; frame < 400; ++frame) {
    // The grid is not cleared between frames, so edits pile up; with none of them only the cursor
    // may change.
    for (int edit = static_cast<int>(random() % 6); edit > 0; --edit) {
      const int x = static_cast<int>(random() % kWidth);
      const int y = static_cast<int>(random() % kHeight);
      const auto attr = static_cast<uint8_t>(random() % 16);
      if (random() % 5 == 0) {
        grid.Fill(x, y, kWidth - x, 1, U' ');
      } else {
        grid.Put(x, y, pieces[random() % std::size(pieces)], attr);
      }
    }
    grid.SetCursor(static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight),
                   random() % 2 == 0);
    if (frame % 97 == 0) {
      // This happens at frames 0, 97, 194, 291 and 388. The terminal keeps its old contents, so
      // the bytes that follow must clear it themselves.
      writer.Clear(kWidth, kHeight);  // a repaint
    }
    std::string out;
    writer.Write(grid, out);
    terminal.Feed(out);
    // Each frame builds on the one before, so the first mismatch ends the test.
    ASSERT_EQ(terminal.Text(), Expected(grid)) << "frame " << frame << ": " << Readable(out);
    ASSERT_EQ(terminal.x(), grid.cursorX()) << "frame " << frame;
    ASSERT_EQ(terminal.y(), grid.cursorY()) << "frame " << frame;
    ASSERT_EQ(terminal.visible(), grid.cursorVisible()) << "frame " << frame;
  }
}

}  // namespace
}  // namespace terminal_test
