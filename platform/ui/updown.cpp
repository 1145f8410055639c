/*
 * Keeps an up-down position in step with the text of its field. Text that parses as a whole number
 * within the range replaces the position; other text leaves it as it was. A step reads the text
 * first, so it counts from what was typed.
 */
#include "platform/ui/updown.h"

namespace ui {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

// Leaves the position alone, even outside the new range, until SetPos, Step or usable text
// replaces it.
void UpDown::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
}

void UpDown::SetPos(int position) { position_ = Clamp(position); }

int UpDown::TakeBuddyText(std::u16string_view text) {
  std::optional<int64_t> number = ParseWhole(text);
  if (number && *number >= Min() && *number <= Max()) {
    position_ = static_cast<int>(*number);
  }
  return position_;
}

int UpDown::Step(int delta, std::u16string_view buddyText) {
  TakeBuddyText(buddyText);
  // Pulls in a position left over from an earlier range: 50 with limits 0 and 10 steps down to 9.
  int position = Clamp(position_);
  if (delta > 0 && position < Max()) {
    ++position;
  } else if (delta < 0 && position > Min()) {
    --position;
  }
  position_ = position;
  return position_;
}

std::u16string UpDown::FormatPosition(int position) {
  std::string digits = std::to_string(position);
  return std::u16string(digits.begin(), digits.end());
}

std::optional<int64_t> UpDown::ParseWhole(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  bool negative = false;
  if (begin < end && (text[begin] == u'+' || text[begin] == u'-')) {
    negative = text[begin] == u'-';
    ++begin;
  }
  // Blank text or a lone sign is no number, not zero.
  if (begin == end) {
    return std::nullopt;
  }
  // Saturate far beyond any 32-bit range so that long inputs stay out of range, not wrap.
  constexpr int64_t kCap = int64_t{1} << 40;
  int64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
    value = value * 10 + (c - u'0');
    // Capping after each digit keeps the next multiplication within 64 bits, while later
    // characters are still checked.
    if (value > kCap) {
      value = kCap;
    }
  }
  return negative ? -value : value;
}

int UpDown::Clamp(int position) const {
  if (position < Min()) {
    return Min();
  }
  if (position > Max()) {
    return Max();
  }
  return position;
}

}  // namespace ui
