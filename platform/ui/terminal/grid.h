#pragma once
// An in-memory screen of character cells. The terminal front-end draws everything here; one
// thin file copies the grid to the terminal, so screens can be checked as text without one.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace terminal {

// Cell attributes, or-ed together.
inline constexpr uint8_t kPlain = 0;
inline constexpr uint8_t kBold = 1;
inline constexpr uint8_t kReverse = 2;
inline constexpr uint8_t kUnderline = 4;
inline constexpr uint8_t kDim = 8;

// Four bytes without padding, so that a large screen's two frames stay small and two cells
// compare as one word.
struct Cell {
  char32_t ch : 21 = U' ';  // every code point fits
  uint32_t attr : 10 = kPlain;
  uint32_t continuation : 1 = 0;  // the right half of a wide character on the cell before
  bool operator==(const Cell& other) const {
    return std::bit_cast<uint32_t>(*this) == std::bit_cast<uint32_t>(other);
  }
};
static_assert(sizeof(Cell) == 4 && std::has_unique_object_representations_v<Cell>);

// Cells are compared and blanked a block at a time through the C library's vector code, which
// the size-optimised build does not generate for a loop over cells.
inline constexpr int kBlockCells = 16;
inline constexpr Cell kBlankBlock[kBlockCells]{};

// How many of the n cells from `a` equal those from `b` before the first that does not.
inline int EqualCells(const Cell* a, const Cell* b, int n) {
  if (n > 0 && !(a[0] == b[0])) {
    return 0;  // the next cell of a run that changed, without a call for its block
  }
  int x = 0;
  while (x + kBlockCells <= n && std::memcmp(a + x, b + x, sizeof kBlankBlock) == 0) {
    x += kBlockCells;
  }
  while (x < n && a[x] == b[x]) {
    ++x;
  }
  return x;
}
// How many of the n cells from `cells` are blank before the first that is not.
inline int BlankCells(const Cell* cells, int n) {
  int x = 0;
  while (x + kBlockCells <= n && std::memcmp(cells + x, kBlankBlock, sizeof kBlankBlock) == 0) {
    x += kBlockCells;
  }
  while (x < n && cells[x] == Cell{}) {
    ++x;
  }
  return x;
}

// `count` blank cells, made a block at a time.
std::vector<Cell> Blanks(size_t count);

// Columns a character takes on the terminal: 2 for CJK and full-width forms, 1 for half-width
// katakana and the rest, 0 for controls and combining marks.
int CharWidthFromTable(char32_t ch);
// The half-width katakana, which most labels are written in.
inline constexpr char32_t kHalfWidthFirst = 0xFF61;
inline constexpr char32_t kHalfWidthLast = 0xFF9F;
[[gnu::always_inline]] inline int CharWidth(char32_t ch) {
  // Printable ASCII and half-width katakana without a search.
  const bool narrow = (ch >= 0x20 && ch < 0x7F) || (ch >= kHalfWidthFirst && ch <= kHalfWidthLast);
  return narrow ? 1 : CharWidthFromTable(ch);
}
int TextWidth(std::u32string_view text);

// Splits `text` at its line feeds and wraps each line to `width` columns: at the last blank
// when the line has one, anywhere otherwise (Japanese text has no blanks). The lines are views
// of `text`.
std::vector<std::u32string_view> Wrap(std::u32string_view text, int width);

class Grid {
 public:
  Grid(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const Cell& At(int x, int y) const { return Row(y)[x]; }
  const Cell* Row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
  // Whether row y has been written since the last Clear; a row that has not is blank.
  bool Written(int y) const { return written_[static_cast<size_t>(y)] != 0; }

  void Clear();
  // Blanks row y, as Clear does every row.
  void ClearRow(int y);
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
  struct Cursor {
    int x = 0;
    int y = 0;
    bool visible = false;
  };
  Cursor cursor() const { return {cursorX_, cursorY_, cursorVisible_}; }
  void SetCursor(Cursor cursor) { SetCursor(cursor.x, cursor.y, cursor.visible); }

  // The characters, one line per row, trailing blanks dropped.
  std::string Text() const;
  // The attributes of every row that has any: "NN:" and one hex digit per cell, '.' for none.
  std::string AttrText() const;

 private:
  void Set(int x, int y, char32_t ch, uint8_t attr, bool continuation);
  // Cells of row y up to column `end` may have been written.
  void Write(int y, int end);
  int width_;
  int height_;
  std::vector<Cell> cells_;
  // Per row, the column up to which it has been written since the last Clear (0: blank), so
  // that a large screen's Clear blanks only that much.
  std::vector<int> written_;
  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = false;
};

// What the terminal shows, so that a frame hands over only the cells that differ from it.
class ShownFrame {
 public:
  // A terminal just cleared shows blanks.
  ShownFrame(int width, int height)
      : width_(width),
        height_(height),
        shown_(Blanks(static_cast<size_t>(width * height))),
        blank_(static_cast<size_t>(height), true) {}
  // Calls hand(x, y, cell) for each cell of `next` that differs from what is shown (the right
  // halves of wide characters left out), row by row, and takes `next` as shown. A frame of
  // another size hands over every cell.
  template <typename Hand>
  void Update(const Grid& next, Hand hand);

 private:
  int width_;
  int height_;
  std::vector<Cell> shown_;     // row by row
  std::vector<uint8_t> blank_;  // rows known to be blank, which a blank row of a frame passes over
};

template <typename Hand>
void ShownFrame::Update(const Grid& next, Hand hand) {
  const bool all = next.width() != width_ || next.height() != height_;
  if (all) {
    width_ = next.width();
    height_ = next.height();
    shown_.assign(static_cast<size_t>(width_ * height_), Cell{});
    blank_.assign(static_cast<size_t>(height_), false);
  }
  const size_t rowBytes = static_cast<size_t>(width_) * sizeof(Cell);
  for (int y = 0; y < height_; ++y) {
    const bool written = next.Written(y);
    if (!written && blank_[static_cast<size_t>(y)]) {
      continue;  // most rows of a large screen are blank in both
    }
    blank_[static_cast<size_t>(y)] = !written;
    const Cell* row = next.Row(y);
    Cell* was = shown_.data() + static_cast<size_t>(y) * width_;
    if (!all && std::memcmp(row, was, rowBytes) == 0) {
      continue;  // most rows of a large screen stay as they were
    }
    for (int x = 0; x < width_; ++x) {
      if (!all && (x += EqualCells(row + x, was + x, width_ - x)) == width_) {
        break;
      }
      const Cell& cell = row[x];
      was[x] = cell;
      if (!cell.continuation) {
        hand(x, y, cell);
      }
    }
  }
}

}  // namespace terminal
