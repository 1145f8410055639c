/*
 * Checks how text is measured, wrapped and kept in a grid of cells, and which cells a new frame
 * hands on. Widths come first because the rest builds on them: a wide character takes two cells,
 * the right one marked as a continuation. The wrapping tests then fix where a line may break and
 * that earlier results outlive later ones. The grid tests write, clip and clear cells and read
 * them back as text, and the last test feeds successive grids to one ShownFrame, whose answer
 * depends on the grid it saw before.
 */
#include "platform/ui/terminal/grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/terminal/renderer.h"

namespace terminal_test {
namespace {

using terminal::Grid;

TEST(CharWidth, RealWidths) {
  struct Case {
    char32_t ch;
    int width;
  };
  // U+FF61 and U+FF9F are the ends of the half-width range, with the neighbour on either side
  // tested as well. Characters whose East Asian width is ambiguous, such as the multiplication
  // sign and the box line, count as one column; controls and combining marks take none.
  const Case cases[] = {
      {U'A', 1},      {U' ', 1},      {U'ｱ', 1},          {U'ﾞ', 1},  // half-width katakana
      {U'\uFF61', 1}, {U'\uFF9F', 1}, {U'\uFF60', 2},     {U'\uFFA0', 1}, {U'読', 2},   {U'ア', 2},
      {U'、', 2},     {U'。', 2},     {U'！', 2},         {U'×', 1},      {U'▼', 1},    {U'─', 1},
      {U'\n', 0},     {U'\u0301', 0}, {U'\U00020000', 2}, {U'~', 1},      {U'\x7F', 0},
  };
  for (const Case& c : cases) {
    // The cast makes the stream print the code as a number, in hex, instead of as a character.
    EXPECT_EQ(terminal::CharWidth(c.ch), c.width) << "U+" << std::hex << static_cast<int>(c.ch);
  }
  // Six half-width characters, the voiced mark counted by itself, and three wide ones: 6 + 3 * 2 =
  // 12.
  EXPECT_EQ(terminal::TextWidth(U"ﾄﾘｶﾞｷｰを押す"), 12);
}

TEST(Wrap, LinesAndWidths) {
  struct Case {
    const char* name;
    std::u32string text;
    int width;
    std::vector<std::u32string_view> lines;
  };
  // A break that is not allowed moves back to an earlier one. At width 8 four wide characters fit,
  // but the comma would then start the next line, so the fourth goes down with it. In the number
  // case the prefix and 229 fill 5 columns exactly, yet the comma has to follow 229, so the line
  // ends before the number. Where no allowed break exists, the line is cut at the edge.
  const std::vector<Case> cases{
      {"fits", U"Code39", 10, {U"Code39"}},
      {"line feed of a two-line label", U"Code128\nGS1-128", 20, {U"Code128", U"GS1-128"}},
      {"at the last blank",
       U"GS1 DataBar Omnidirectional",
       20,
       {U"GS1 DataBar", U"Omnidirectional"}},
      {"blank exactly at the edge", U"ab cd", 2, {U"ab", U"cd"}},
      {"word longer than the box", U"abcdefgh", 3, {U"abc", U"def", U"gh"}},
      {"Japanese anywhere", U"ﾄﾘｶﾞｷｰを押すと、", 8, {U"ﾄﾘｶﾞｷｰを", U"押すと、"}},
      {"wide character not split", U"あいう", 5, {U"あい", U"う"}},
      {"empty line kept", U"a\n\nb", 5, {U"a", U"", U"b"}},
      {"box narrower than a character", U"あ", 1, {U"あ"}},
      {"no line starts with a comma", U"あいうえ、お", 8, {U"あいう", U"え、お"}},
      {"nor with a closing bracket", U"項目(あいう)", 11, {U"項目(あい", U"う)"}},
      {"nor with a half-width voiced mark", U"ｱｲｳﾃﾞ", 4, {U"ｱｲｳ", U"ﾃﾞ"}},
      {"a bracketed name stays whole", U"ﾒｯｾｰｼﾞでは[はい]か", 14, {U"ﾒｯｾｰｼﾞでは", U"[はい]か"}},
      {"a number stays whole", U"ｷｰ229、230", 5, {U"ｷｰ", U"229、", U"230"}},
      {"nowhere the rules allow: at the edge", U"、、、", 2, {U"、", U"、", U"、"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal::Wrap(c.text, c.width), c.lines) << c.name;
  }
}

// What the labels hand out stays valid while the same labels are wrapped at other widths.
TEST(Labels, WrapsKeptAcrossWidths) {
  terminal::Labels labels;
  const std::u16string text = u"GS1 DataBar Omnidirectional";
  const std::span<const std::u32string_view> wide = labels.Wrapped(text, 20);
  std::vector<std::span<const std::u32string_view>> others;
  // Nine more wraps of the same text are made while the first result is still held, and all are
  // read only afterwards, so a result that later calls disturb would show.
  for (int width = 3; width < 12; ++width) {
    others.push_back(labels.Wrapped(text, width));
  }
  const std::vector<std::u32string_view> expected{U"GS1 DataBar", U"Omnidirectional"};
  // A span has no equality operator, so its lines are copied into a vector for the comparison.
  EXPECT_EQ(std::vector(wide.begin(), wide.end()), expected);
  EXPECT_EQ(labels.Wrapped(text, 20).data(), wide.data());  // found again, not wrapped again
  for (int width = 3; width < 12; ++width) {
    const std::span<const std::u32string_view> lines = others[static_cast<size_t>(width - 3)];
    EXPECT_EQ(std::vector(lines.begin(), lines.end()),
              terminal::Wrap(labels.Converted(text).text, width))
        << width;
  }
}

TEST(Grid, PutClipsAndKeepsWideCharactersWhole) {
  struct Case {
    const char* name;
    int x;
    std::u32string text;
    // The left bound is included and the right one is not: with a right bound of 4, text starting
    // at column 1 fills columns 1 to 3. A bound of 20 on a grid of 10 columns still stops at the
    // grid's edge.
    int clipLeft, clipRight;
    std::string row;
  };
  const Case cases[] = {
      {"plain", 1, U"abc", 0, 10, " abc"},
      {"clipped right", 1, U"abcdef", 0, 4, " abc"},
      {"clipped left", 0, U"abcdef", 2, 10, "  cdef"},
      {"wide over the right edge leaves a blank", 0, U"aあい", 0, 4, "aあ"},
      {"wide over the left edge", 0, U"あい", 1, 10, "  い"},
      {"outside the grid", 8, U"abcd", 0, 20, "        ab"},
  };
  for (const Case& c : cases) {
    Grid grid(10, 1);
    grid.Put(c.x, 0, c.text, terminal::kPlain, c.clipLeft, c.clipRight);
    EXPECT_EQ(grid.Text(), c.row + "\n") << c.name;
  }
  // Writing over half of a wide character blanks its other half, a wide one over it included.
  Grid grid(6, 3);
  grid.Put(0, 0, U"あいう");
  grid.Put(1, 0, U"x");
  grid.Put(0, 1, U"あいう");
  grid.Put(2, 1, U"y");
  // The wide characters lie on columns 1-2 and 3-4. The one put at column 0 covers 0-1, so column
  // 2, the half left over, turns blank.
  grid.Put(1, 2, U"あい");
  grid.Put(0, 2, U"う");
  EXPECT_EQ(grid.Text(), " xいう\nあy う\nう い\n");
  EXPECT_FALSE(grid.At(2, 0).continuation);
  EXPECT_TRUE(grid.At(3, 0).continuation);
}

TEST(Grid, AttributesAsText) {
  Grid grid(8, 3);
  grid.Put(1, 1, U"ab", terminal::kReverse);
  // Bold is added to columns 2 to 4 and reverse is kept where it was, so column 2 holds 2 + 1 = 3.
  // Rows without attributes are left out, and so are the plain cells at a row's end.
  grid.AddAttr(2, 1, 3, terminal::kBold);
  EXPECT_EQ(grid.AttrText(), "01:.2311\n");
}

TEST(Grid, ClearBlanksWhatEveryWriterWrote) {
  struct Case {
    const char* name;
    std::function<void(Grid&)> write;
  };
  const std::vector<Case> cases{
      {"text", [](Grid& g) { g.Put(1, 2, U"abあ", terminal::kBold); }},
      {"fill", [](Grid& g) { g.Fill(0, 1, 3, 2, U'x', terminal::kReverse); }},
      {"attribute", [](Grid& g) { g.AddAttr(0, 3, 4, terminal::kDim); }},
      // Clear blanks a row only as far as it was written: every end counts.
      {"text clipped at the right edge", [](Grid& g) { g.Put(30, 0, U"abcdefghijklmnop"); }},
      {"text from left of the grid", [](Grid& g) { g.Put(-3, 1, U"abcdef", terminal::kBold); }},
      {"wide character cut by a later one",
       [](Grid& g) {
         g.Put(20, 1, U"あい", terminal::kBold);
         g.Put(21, 1, U"x");
       }},
      {"fill past the edge", [](Grid& g) { g.Fill(10, 2, 100, 1, U'x', terminal::kReverse); }},
      {"attribute past the edge", [](Grid& g) { g.AddAttr(35, 3, 10, terminal::kDim); }},
  };
  const Grid blank(40, 4);
  for (const Case& c : cases) {
    Grid grid(40, 4);
    grid.Clear();
    c.write(grid);
    // Makes sure that the writer left something; otherwise the checks after Clear would pass
    // without testing it.
    ASSERT_NE(grid.Text() + grid.AttrText(), blank.Text() + blank.AttrText()) << c.name;
    grid.Clear();
    EXPECT_EQ(grid.Text(), blank.Text()) << c.name;
    EXPECT_EQ(grid.AttrText(), "") << c.name;
    // Written again after the clear, and cleared again.
    c.write(grid);
    grid.Clear();
    EXPECT_EQ(grid.Text() + grid.AttrText(), blank.Text()) << c.name;
  }
}

// What a frame hands to the terminal: "x,y:c" per cell, with "*" after a non-plain attribute.
std::vector<std::string> Handed(terminal::ShownFrame& shown, const Grid& grid) {
  std::vector<std::string> out;
  // Update also takes this grid as what is shown from now on, so a second call with the same grid
  // gives an empty list.
  shown.Update(grid, [&out](int x, int y, const terminal::Cell& cell) {
    out.push_back(std::to_string(x) + "," + std::to_string(y) + ":" +
                  text::ToUtf8(std::u32string(1, cell.ch)) + (cell.attr != 0 ? "*" : ""));
  });
  return out;
}

TEST(ShownFrame, HandsOverOnlyTheCellsThatDiffer) {
  struct Step {
    const char* name;
    std::function<void(Grid&)> edit;  // applied to the frame before, in turn
    std::vector<std::string> handed;
  };
  // The steps share one grid and one ShownFrame, so their order matters. The wide character covers
  // the bold b, and when x replaces it, column 2 becomes a blank that the terminal has not been
  // sent yet.
  const std::vector<Step> steps{
      {"first frame: blanks are not handed over",
       [](Grid& g) { g.Put(1, 0, U"ab"); },
       {"1,0:a", "2,0:b"}},
      {"the same frame again", [](Grid&) {}, {}},
      {"one cell's attribute", [](Grid& g) { g.AddAttr(2, 0, 1, terminal::kBold); }, {"2,0:b*"}},
      {"one cell", [](Grid& g) { g.Put(3, 1, U"z"); }, {"3,1:z"}},
      {"a wide character: its right half is not handed over",
       [](Grid& g) { g.Put(1, 0, U"あ"); },
       {"1,0:あ"}},
      {"a narrow one over it: both halves", [](Grid& g) { g.Put(1, 0, U"x"); }, {"1,0:x", "2,0: "}},
  };
  terminal::ShownFrame shown(4, 2);
  Grid grid(4, 2);
  for (const Step& step : steps) {
    step.edit(grid);
    EXPECT_EQ(Handed(shown, grid), step.handed) << step.name;
  }
  // A frame of another size replaces the whole screen.
  EXPECT_EQ(Handed(shown, Grid(1, 2)), (std::vector<std::string>{"0,0: ", "0,1: "}));
}

}  // namespace
}  // namespace terminal_test
