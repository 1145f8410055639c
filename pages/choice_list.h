#pragma once
// Turning a choice table into a drop-down list, a stored value into a list position, and the
// selected position back into a value.

#include <cstdint>

#include "platform/ui/ui.h"
#include "settings/choice_table.h"

namespace pages {

// How a stored value finds its list position.
struct ShowRule {
  enum class Kind : uint8_t { Direct, Search };
  Kind kind = Kind::Direct;
  int bound = 0;           // Search: positions 0..bound-1 are compared
  bool byteField = false;  // Search: the field is a byte, compare the low 8 bits

  static constexpr ShowRule Direct() { return {Kind::Direct, 0, false}; }
  static constexpr ShowRule Search(int bound) { return {Kind::Search, bound, false}; }
  static constexpr ShowRule SearchByte(int bound) { return {Kind::Search, bound, true}; }
};

// The position `storedValue` takes under `rule`, -1 when a search finds no match; a position at
// or beyond the listed choices (or -1) shows no selection.
int PositionOf(const settings::ChoiceTable& table, uint32_t storedValue, ShowRule rule);

// Appends the labels of slots 0..n-1.
void Fill(ui::Runtime& rt, ui::Hwnd dialog, int id, const settings::ChoiceTable& table, int n);

// Selects the position of `storedValue`, or nothing when it has none.
void Show(ui::Runtime& rt, ui::Hwnd dialog, int id, const settings::ChoiceTable& table,
          uint32_t storedValue, ShowRule rule);

// The value of the selected position; with no selection the field keeps `currentValue`.
uint32_t ReadBack(ui::Runtime& rt, ui::Hwnd dialog, int id, const settings::ChoiceTable& table,
                  uint32_t currentValue);

}  // namespace pages
