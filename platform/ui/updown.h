#pragma once
// The rules of an up-down control attached to a text field (its buddy), kept apart from the
// runtime so that they sit in one place:
//
// - SetPos clamps the position into the range; the caller writes FormatPosition(position())
//   into the buddy.
// - SetRange changes only the range: the position and the buddy's text stay as they are, even
//   when they now lie outside it.
// - TakeBuddyText reads the buddy: a whole decimal number (optional sign, blanks around it and
//   nothing else) within the range becomes the position; any other text keeps the last
//   position, as the platform's own control reports an error for such text.
// - Step (an arrow press) first takes the buddy's text, brings a position outside the range
//   into it, then moves one step; at the end of the range it stays.
// - A range given high to low covers the same numbers as the range given low to high.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class UpDown {
 public:
  int position() const { return position_; }
  int low() const { return low_; }  // as given, not reordered
  int high() const { return high_; }

  void SetRange(int low, int high);
  void SetPos(int position);
  int TakeBuddyText(std::u16string_view text);
  // delta > 0 is the up arrow, delta < 0 the down arrow; returns the new position.
  int Step(int delta, std::u16string_view buddyText);

  static std::u16string FormatPosition(int position);
  // The number in `text` when it is a whole decimal number with blanks around it only.
  static std::optional<int64_t> ParseWhole(std::u16string_view text);

 private:
  int Min() const { return low_ < high_ ? low_ : high_; }
  int Max() const { return low_ < high_ ? high_ : low_; }
  int Clamp(int position) const;

  int position_ = 0;
  int low_ = 0;
  int high_ = 100;
};

}  // namespace ui
