#pragma once
// Fixed-size UTF-16 label slots and the label/value tables built from them, laid out as the
// system's static label tables are: 17 slots of 32 units, then 18 signed 32-bit values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace settings {

inline constexpr int kLabelUnits = 32;  // 31 units of text and at least one NUL
inline constexpr int kChoiceSlots = 17;
inline constexpr int kChoiceValues = 18;

struct ChoiceLabel {
  std::array<char16_t, kLabelUnits> text{};  // zero-terminated, zero-filled

  // The text up to the first NUL.
  constexpr std::u16string_view view() const {
    std::size_t n = 0;
    while (n < text.size() && text[n] != u'\0') {
      ++n;
    }
    return {text.data(), n};
  }
  constexpr bool empty() const { return text[0] == u'\0'; }
};
static_assert(sizeof(ChoiceLabel) == 64);

// A label from any text; in a constant expression a text that does not fit stops the build.
constexpr ChoiceLabel MakeChoiceLabel(std::u16string_view text) {
  if (text.size() > kLabelUnits - 1) {
    throw std::length_error("label longer than 31 UTF-16 units");
  }
  ChoiceLabel label{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\0') {
      throw std::invalid_argument("label with an embedded NUL");
    }
    label.text[i] = text[i];
  }
  return label;
}

template <std::size_t N>
consteval ChoiceLabel MakeChoiceLabel(const char16_t (&literal)[N]) {
  static_assert(N - 1 <= kLabelUnits - 1, "label longer than 31 UTF-16 units");
  return MakeChoiceLabel(std::u16string_view(literal, N - 1));
}

struct ChoiceEntry {
  std::u16string_view label;
  int32_t value;
};

struct ChoiceTable {
  std::array<ChoiceLabel, kChoiceSlots> labels{};
  std::array<int32_t, kChoiceValues> values{};  // value k belongs to slot k; the rest stay 0
};
static_assert(sizeof(ChoiceTable) == kChoiceSlots * 64 + kChoiceValues * 4);
static_assert(offsetof(ChoiceTable, labels) == 0);
static_assert(offsetof(ChoiceTable, values) == kChoiceSlots * 64);

// Slots in the order given; unused slots keep an empty label and the value 0.
constexpr ChoiceTable MakeChoiceTable(std::initializer_list<ChoiceEntry> entries) {
  if (entries.size() > kChoiceSlots) {
    throw std::length_error("more than 17 choices");
  }
  ChoiceTable table{};
  std::size_t slot = 0;
  for (const ChoiceEntry& entry : entries) {
    table.labels[slot] = MakeChoiceLabel(entry.label);
    table.values[slot] = entry.value;
    ++slot;
  }
  return table;
}

}  // namespace settings
