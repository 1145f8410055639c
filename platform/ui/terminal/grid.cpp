/*
 * Measures and wraps text in terminal columns and keeps a width by height array of cells that
 * drawing calls fill and a screen can read back. Widths come from a sorted range table, and both
 * Wrap and Grid::Put count by them. In the grid a wide character takes two cells, the second
 * marked as continuation, and Set keeps such pairs whole. Each row also remembers how far it has
 * been written, so that Clear touches only that part; code that changes cells must report its
 * extent through Write.
 */
#include "platform/ui/terminal/grid.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/text/utf.h"

namespace terminal {
namespace {

// Both ends are inclusive.
struct Range {
  char32_t first;
  char32_t last;
  int8_t width;
};

// Sorted, disjoint; anything not listed is one column wide.
constexpr std::array kWidths{
    Range{0x0000, 0x001F, 0}, Range{0x007F, 0x009F, 0},   Range{0x0300, 0x036F, 0},
    Range{0x1100, 0x115F, 2}, Range{0x200B, 0x200F, 0},   Range{0x2E80, 0x303E, 2},
    Range{0x3041, 0x33FF, 2}, Range{0x3400, 0x4DBF, 2},   Range{0x4E00, 0x9FFF, 2},
    Range{0xA000, 0xA4CF, 2}, Range{0xAC00, 0xD7A3, 2},   Range{0xF900, 0xFAFF, 2},
    Range{0xFE30, 0xFE4F, 2}, Range{0xFF00, 0xFF60, 2},   Range{0xFF61, 0xFF9F, 1},
    Range{0xFFE0, 0xFFE6, 2}, Range{0x20000, 0x3FFFD, 2},
};

// The binary search in CharWidthFromTable is right only for ranges that ascend without overlap, so
// a misplaced entry stops the build.
constexpr bool Sorted() {
  for (size_t i = 0; i < kWidths.size(); ++i) {
    if (kWidths[i].first > kWidths[i].last) {
      return false;
    }
    if (i > 0 && kWidths[i - 1].last >= kWidths[i].first) {
      return false;
    }
  }
  return true;
}
static_assert(Sorted());
// The half-width constants must match one table entry exactly, with width 1; change the two
// together.
static_assert(std::any_of(kWidths.begin(), kWidths.end(), [](const Range& r) {
  return r.first == kHalfWidthFirst && r.last == kHalfWidthLast && r.width == 1;
}));

// The usual line-breaking rules of Japanese text: no line starts with closing punctuation, a small
// kana, the prolonged sound mark or a half-width voiced mark, and none ends with an opening
// bracket.
constexpr std::u32string_view kNoLineStart =
    U")]}）］｝」』】〕〉》、。，．,.:;!?"
    U"！？：；・ー～々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
    U"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ";
constexpr std::u32string_view kNoLineEnd = U"([{（［｛「『【〔〈《｢";

bool IsWordCharacter(char32_t ch) {
  return (ch >= U'0' && ch <= U'9') || (ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z');
}

// Whether a line may break before line[at]: the rules above, a word or number of Latin letters
// and digits stays whole, and so does a bracketed name such as [はい].
bool MayBreakBefore(std::u32string_view line, size_t at) {
  const char32_t before = line[at - 1];
  const char32_t after = line[at];
  if (kNoLineStart.find(after) != std::u32string_view::npos ||
      kNoLineEnd.find(before) != std::u32string_view::npos ||
      (IsWordCharacter(before) && IsWordCharacter(after))) {
    return false;
  }
  // Looks at the nearest opening bracket before the break. Breaking is refused only if that
  // bracket is still open at the break and closes later: in x[はい] a break at 3 finds the bracket
  // at 1, no closing one between, and one at 4, so the name stays whole. An unclosed bracket
  // blocks nothing.
  const size_t open = line.rfind(U'[', at - 1);
  return open == std::u32string_view::npos ||
         line.substr(open, at - open).find(U']') != std::u32string_view::npos ||
         line.find(U']', at) == std::u32string_view::npos;
}

}  // namespace

// Finds the first range that starts after ch; only the one before it can hold ch. U+3040 steps
// back to the range ending at U+303E, lies past its end, and so gets width 1.
int CharWidthFromTable(char32_t ch) {
  auto it = std::upper_bound(kWidths.begin(), kWidths.end(), ch,
                             [](char32_t c, const Range& r) { return c < r.first; });
  if (it == kWidths.begin()) {
    return 1;
  }
  --it;
  return ch <= it->last ? it->width : 1;
}

int TextWidth(std::u32string_view text) {
  int width = 0;
  for (char32_t ch : text) {
    width += CharWidth(ch);
  }
  return width;
}

// The returned views point into `text`, which must outlive them. Empty text gives one empty line,
// and a newline at the very end gives a last empty one.
std::vector<std::u32string_view> Wrap(std::u32string_view text, int width) {
  std::vector<std::u32string_view> lines;
  width = std::max(width, 1);
  size_t start = 0;
  while (true) {
    size_t end = text.find(U'\n', start);
    std::u32string_view line = text.substr(
        start, end == std::u32string_view::npos ? std::u32string_view::npos : end - start);
    while (true) {
      int used = 0;
      size_t cut = 0;
      // Zero-width characters add nothing to `used`, so those following the last character that
      // fits stay on its line.
      while (cut < line.size() && used + CharWidth(line[cut]) <= width) {
        used += CharWidth(line[cut]);
        ++cut;
      }
      if (cut == line.size()) {
        lines.emplace_back(line);
        break;
      }
      if (cut == 0) {
        cut = 1;  // a character wider than the box still moves on
      }
      // The search includes the first character that did not fit, so a word ending exactly at the
      // edge is kept: "ab cd" at width 2 finds the blank at 2 and gives "ab", then "cd". A blank
      // at 0 is passed over, as cutting there would take nothing off the line.
      size_t blank = line.substr(0, cut + 1).rfind(U' ');
      if (blank != std::u32string_view::npos && blank > 0) {
        cut = blank;
      } else {
        // Anywhere the rules allow; where they allow nowhere, at the edge.
        size_t allowed = cut;
        // Walks back from the edge. With "あい、う" at width 4, two characters fit, but the comma may
        // not start a line, so the cut moves to 1 and the lines are "あ", "い、" and "う".
        while (allowed > 0 && !MayBreakBefore(line, allowed)) {
          --allowed;
        }
        cut = allowed > 0 ? allowed : cut;
      }
      const size_t next = line[cut] == U' ' ? cut + 1 : cut;
      std::u32string_view head = line.substr(0, cut);
      while (!head.empty() && head.back() == U' ') {
        head.remove_suffix(1);
      }
      lines.emplace_back(head);
      line.remove_prefix(next);
      while (!line.empty() && line.front() == U' ') {
        line.remove_prefix(1);
      }
      // Only blanks were left, which earn no line of their own.
      if (line.empty()) {
        break;
      }
    }
    if (end == std::u32string_view::npos) {
      break;
    }
    start = end + 1;
  }
  return lines;
}

// Copies whole blocks, then lets resize add the rest as default cells, so kBlankBlock must hold
// cells equal to Cell{}.
std::vector<Cell> Blanks(size_t count) {
  std::vector<Cell> cells;
  cells.reserve(count);
  while (cells.size() + kBlockCells <= count) {
    cells.insert(cells.end(), std::begin(kBlankBlock), std::end(kBlankBlock));
  }
  cells.resize(count);
  return cells;
}

Grid::Grid(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      cells_(Blanks(static_cast<size_t>(width_) * static_cast<size_t>(height_))),
      written_(static_cast<size_t>(height_), 0) {}

void Grid::Clear() {
  for (int y = 0; y < height_; ++y) {
    ClearRow(y);
  }
  cursorX_ = 0;
  cursorY_ = 0;
  cursorVisible_ = false;
}

// Cells from written_[y] onward are already blank, so the work stops there. The row index is not
// checked.
void Grid::ClearRow(int y) {
  if (const int end = written_[static_cast<size_t>(y)]; end > 0) {
    Cell* row = cells_.data() + static_cast<size_t>(y) * width_;
    int x = 0;
    for (; x + kBlockCells <= end; x += kBlockCells) {
      std::memcpy(row + x, kBlankBlock, sizeof kBlankBlock);
    }
    std::fill(row + x, row + end, Cell{});
    written_[static_cast<size_t>(y)] = 0;
  }
}

// The extent only grows until ClearRow resets it; an `end` of 0 changes nothing.
void Grid::Write(int y, int end) {
  if (y >= 0 && y < height_) {
    int& written = written_[static_cast<size_t>(y)];
    written = std::max(written, std::min(end, width_));
  }
}

// Inlined into Put and Fill: a call per cell cost as much as the cell.
[[gnu::always_inline]] inline void Grid::Set(int x, int y, char32_t ch, uint8_t attr,
                                             bool continuation) {
  // Set does not record the extent itself. Its callers do so through Write, or ClearRow would
  // leave the cell standing.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  Cell* row = cells_.data() + static_cast<size_t>(y) * width_;
  // Never leave half of a wide character behind.
  if (row[x].continuation && x > 0) {
    row[x - 1] = Cell{U' ', row[x - 1].attr, false};
  }
  // The right half of what stood here, also when a wide character's right half comes here.
  if (x + 1 < width_ && row[x + 1].continuation) {
    row[x + 1] = Cell{U' ', row[x + 1].attr, false};
  }
  row[x] = Cell{ch, attr, continuation};
}

// Returns the column after the whole text, clipped parts included, so a caller can go on from
// there. clipLeft is inclusive, clipRight exclusive.
int Grid::Put(int x, int y, std::u32string_view text, uint8_t attr, int clipLeft, int clipRight) {
  clipLeft = std::max(clipLeft, 0);
  clipRight = std::min(clipRight, width_);
  const int from = x;
  for (char32_t ch : text) {
    int w = CharWidth(ch);
    if (w == 0) {
      // Zero-width characters have no cell of their own and are dropped.
      continue;
    }
    if (x >= clipLeft && x + w <= clipRight) {
      Set(x, y, ch, attr, false);
      if (w == 2) {
        // The right half must come second: setting the left half afterwards would see a
        // continuation to its right and blank it.
        Set(x + 1, y, U' ', attr, true);
      }
    } else {
      // A wide character cut by the clip edge leaves blanks in the columns that are inside: at x 3
      // with clipRight 4, only column 3 gets one.
      for (int k = 0; k < w; ++k) {
        if (x + k >= clipLeft && x + k < clipRight) {
          Set(x + k, y, U' ', attr, false);
        }
      }
    }
    x += w;
  }
  // A cell set clears the right half of a wide character after it.
  Write(y, x > from ? x + 1 : 0);
  return x;
}

int Grid::Put(int x, int y, std::u32string_view text, uint8_t attr) {
  return Put(x, y, text, attr, 0, width_);
}

void Grid::Fill(int x, int y, int width, int height, char32_t ch, uint8_t attr) {
  const int left = std::max(x, 0);
  const int right = std::min(x + width, width_);
  if (left >= right) {
    return;
  }
  for (int row = std::max(y, 0); row < std::min(y + height, height_); ++row) {
    // One column more than is filled, since setting the right end may blank the orphaned half just
    // beyond it.
    Write(row, right + 1);
    // Only the two ends can cut a wide character in half; the cells between are copies.
    Set(left, row, ch, attr, false);
    Set(right - 1, row, ch, attr, false);
    // One or two columns are covered by the ends alone; for columns 3 to 6 this fills 4 and 5.
    if (right - left > 2) {
      Cell* cells = cells_.data() + static_cast<size_t>(row) * width_;
      std::fill(cells + left + 1, cells + right - 1, Cell{ch, attr, 0});
    }
  }
}

// Adds attribute bits and keeps the characters and the bits already there. Blank cells count as
// written too, so that Clear also removes their attributes.
void Grid::AddAttr(int x, int y, int width, uint8_t attr) {
  if (y < 0 || y >= height_) {
    return;
  }
  Write(y, x + width);
  for (int col = std::max(x, 0); col < std::min(x + width, width_); ++col) {
    cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(col)].attr |=
        attr;
  }
}

void Grid::SetCursor(int x, int y, bool visible) {
  // A position outside the grid leaves the old cursor as it was, its visibility included.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  cursorX_ = x;
  cursorY_ = y;
  cursorVisible_ = visible;
}

std::string Grid::Text() const {
  std::string out;
  for (int y = 0; y < height_; ++y) {
    std::u32string row;
    for (int x = 0; x < width_; ++x) {
      const Cell& cell = At(x, y);
      // Skipping right halves makes each wide character appear once, so positions in the string
      // are not grid columns.
      if (!cell.continuation) {
        row.push_back(cell.ch);
      }
    }
    while (!row.empty() && row.back() == U' ') {
      row.pop_back();
    }
    out += text::ToUtf8(row);
    out += '\n';
  }
  return out;
}

// Gives one digit per cell, right halves included, so digits line up with grid columns. Attributes
// 0, 0, 1, 3, 0 in row 2 become "02:..13"; rows without attributes are left out, hence the row
// label.
std::string Grid::AttrText() const {
  constexpr std::string_view kDigits = ".123456789abcdef";
  std::string out;
  for (int y = 0; y < height_; ++y) {
    std::string row;
    bool any = false;
    for (int x = 0; x < width_; ++x) {
      // Keeps the index within the sixteen digits; higher bits do not show.
      uint8_t attr = At(x, y).attr & 0x0F;
      any = any || attr != 0;
      row.push_back(kDigits[attr]);
    }
    if (!any) {
      continue;
    }
    while (!row.empty() && row.back() == '.') {
      row.pop_back();
    }
    char label[16];
    std::snprintf(label, sizeof label, "%02d:", y);
    out += label;
    out += row;
    out += '\n';
  }
  return out;
}

}  // namespace terminal
