#pragma once
// An in-memory screen of character cells. The terminal front-end draws everything here; one
// thin file copies the grid to the terminal, so screens can be checked as text without one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// Cell attributes, or-ed together.
inline constexpr uint8_t kPlain = 0;
inline constexpr uint8_t kBold = 1;
inline constexpr uint8_t kReverse = 2;
inline constexpr uint8_t kUnderline = 4;
inline constexpr uint8_t kDim = 8;

struct Cell {
  char32_t ch = U' ';
  uint8_t attr = kPlain;
  bool continuation = false;  // the right half of a wide character on the cell before
  bool operator==(const Cell&) const = default;
};

// Columns a character takes on the terminal: 2 for CJK and full-width forms, 1 for half-width
// katakana and the rest, 0 for controls and combining marks.
int CharWidth(char32_t ch);
int TextWidth(std::u32string_view text);

// Splits `text` at its line feeds and wraps each line to `width` columns: at the last blank
// when the line has one, anywhere otherwise (Japanese text has no blanks).
std::vector<std::u32string> Wrap(std::u32string_view text, int width);

class Grid {
 public:
  Grid(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const Cell& At(int x, int y) const;

  void Clear();
  // Writes `text` from column x, clipped to the columns [clipLeft, clipRight) and the grid; a
  // wide character that does not fit whole leaves blanks. Returns the column after the text.
  int Put(int x, int y, std::u32string_view text, uint8_t attr, int clipLeft, int clipRight);
  int Put(int x, int y, std::u32string_view text, uint8_t attr = kPlain);
  void Fill(int x, int y, int width, int height, char32_t ch, uint8_t attr = kPlain);
  void AddAttr(int x, int y, int width, uint8_t attr);

  // Where the terminal's cursor stands, shown as a caret or hidden. It is placed either way:
  // screen readers and braille lines follow it. A place off the grid is ignored.
  void SetCursor(int x, int y, bool visible);
  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }
  bool cursorVisible() const { return cursorVisible_; }

  // The characters, one line per row, trailing blanks dropped.
  std::string Text() const;
  // The attributes of every row that has any: "NN:" and one hex digit per cell, '.' for none.
  std::string AttrText() const;

 private:
  void Set(int x, int y, char32_t ch, uint8_t attr, bool continuation);
  int width_;
  int height_;
  std::vector<Cell> cells_;
  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = false;
};

}  // namespace terminal
