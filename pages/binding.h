#pragma once
// Controls bound to the record by rows, as a dialog data-exchange map binds them: a list with its
// choice table and show rule, a check box with its bit in a field, a number with its arrows'
// range and the rule that reads its text. One engine fills, shows and reads back a page from its
// rows, and checks the rows when they are built.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "pages/choice_list.h"
#include "pages/choice_tables.h"
#include "pages/session.h"
#include "platform/ui/ui.h"
#include "settings/capabilities.h"
#include "settings/records.h"

namespace pages {

// The symbology a page shows, for a field of the editing copies.
inline constexpr int kShownSymbology = -1;

// A field of one symbology's editing copy, read and written through functions.
using EditGet = uint32_t (*)(const settings::Settings&, int symbology);
using EditSet = void (*)(settings::Settings&, int symbology, uint32_t value);

// A scanner setting: a byte or a 32-bit field of the record, or a field of an editing copy.
class OptionField {
 public:
  constexpr OptionField(uint8_t settings::AllOptions::*byte) : byte_(byte) {}
  constexpr OptionField(uint32_t settings::AllOptions::*word) : word_(word) {}
  constexpr OptionField(int symbology, EditGet get, EditSet set)
      : get_(get), set_(set), symbology_(symbology) {}

  constexpr bool isByte() const { return byte_ != nullptr; }
  constexpr bool operator==(const OptionField&) const = default;
  uint32_t Get(const Session& session) const;
  // A byte field takes the low 8 bits.
  void Set(Session& session, uint32_t value) const;

 private:
  uint8_t settings::AllOptions::*byte_ = nullptr;
  uint32_t settings::AllOptions::*word_ = nullptr;
  EditGet get_ = nullptr;
  EditSet set_ = nullptr;
  int symbology_ = 0;
};

uint32_t GetEnableFlag(const settings::Settings& settings, int symbology);
void SetEnableFlag(settings::Settings& settings, int symbology, uint32_t value);

// A symbology's enable flag: any nonzero value sets it to 1, and its Read codes check with it.
constexpr OptionField EnableFlag(int symbology) {
  return {symbology, GetEnableFlag, SetEnableFlag};
}

struct Binding;

// Whether the driver offers a row's setting.
using OfferTest = bool (*)(const settings::Capabilities&, const Binding&);
// How many choices a list holds when the driver's list decides it.
using DriverCount = int (*)(const settings::AvailableValueLists&);
// What a number box whose text the person changed stores.
using NumberRule = int32_t (*)(std::u16string_view text);

// Of the first 7 characters: blanks skipped, an optional sign and the digits up to the first
// non-digit; no digits is 0. There is no range check.
int32_t NumberFromText(std::u16string_view text);

// A search over the choices the list holds, however many the driver lets it hold.
inline constexpr int kListedBound = -1;

// One control and its field. Built by BindList, BindCheck and BindNumber; the setters return a
// changed copy, so that a row reads as one expression.
struct Binding {
  enum class Kind : uint8_t { List, Check, Number };

  Kind kind;
  int id;  // the list, the box, or the number's text box
  OptionField field;
  OfferTest offered = nullptr;  // none: always offered
  // A list.
  const settings::ChoiceTable* table = nullptr;
  ShowRule rule = ShowRule::Direct();
  DriverCount listed = nullptr;  // none: every choice of the table
  // A check box.
  uint32_t bit = 0;
  // A number.
  NumberRule fromText = nullptr;
  int arrows = ui::kNoControlId;
  int caption = ui::kNoControlId;
  int low = 0;
  int high = 0;

  constexpr Binding OfferedWhen(OfferTest test) const {
    Binding b = *this;
    b.offered = test;
    return b;
  }
  constexpr Binding ShownBy(ShowRule showRule) const {
    Binding b = *this;
    b.rule = showRule;
    return b;
  }
  constexpr Binding Listing(DriverCount count) const {
    Binding b = *this;
    b.listed = count;
    return b;
  }
  constexpr Binding Arrows(int upDown, int lowest, int highest) const {
    Binding b = *this;
    b.arrows = upDown;
    b.low = lowest;
    b.high = highest;
    return b;
  }
  constexpr Binding Caption(int label) const {
    Binding b = *this;
    b.caption = label;
    return b;
  }
};

constexpr Binding BindList(int id, OptionField field, const settings::ChoiceTable& table) {
  return {.kind = Binding::Kind::List, .id = id, .field = field, .table = &table};
}
constexpr Binding BindCheck(int id, OptionField field, uint32_t bit) {
  return {.kind = Binding::Kind::Check, .id = id, .field = field, .bit = bit};
}
constexpr Binding BindNumber(int box, OptionField field, NumberRule fromText) {
  return {.kind = Binding::Kind::Number, .id = box, .field = field, .fromText = fromText};
}

// Whether a driver list offers anything: an entry other than 0xFF (bytes) or -1 (words),
// wherever it stands.
bool AnyOffered(std::span<const uint8_t> list);
bool AnyOffered(std::span<const int32_t> list);

// The driver offers the setting when its value list holds anything.
template <auto list>
bool ListOffered(const settings::Capabilities& caps, const Binding&) {
  return AnyOffered(caps.lists.*list);
}

// The driver offers the box when its bit is set in the mask of what the terminal has.
template <auto mask>
bool BitOffered(const settings::Capabilities& caps, const Binding& row) {
  return (caps.available.*mask & row.bit) != 0;
}

// ---- The checks of a page's rows, for static_assert.

// The controls of a row: a number has its arrows and its caption too.
constexpr std::array<int, 3> ControlsOf(const Binding& row) {
  return {row.id, row.arrows, row.caption};
}

constexpr bool RowSound(const Binding& row) {
  switch (row.kind) {
    case Binding::Kind::List:
      // A search compares bytes exactly when the field is a byte.
      return row.rule.kind == ShowRule::Kind::Direct || row.rule.byteField == row.field.isByte();
    case Binding::Kind::Check:
      return std::has_single_bit(row.bit) && (!row.field.isByte() || row.bit <= 0x80);
    case Binding::Kind::Number:
      return row.arrows != ui::kNoControlId && row.low <= row.high;
  }
  return false;
}

// Each row is sound, each control has one row, and no two boxes share a bit of a field.
constexpr bool RowsSound(std::span<const Binding> rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!RowSound(rows[i])) {
      return false;
    }
    for (size_t j = i + 1; j < rows.size(); ++j) {
      for (int a : ControlsOf(rows[i])) {
        for (int b : ControlsOf(rows[j])) {
          if (a != ui::kNoControlId && a == b) {
            return false;
          }
        }
      }
      if (rows[i].kind == Binding::Kind::Check && rows[j].kind == Binding::Kind::Check &&
          rows[i].field == rows[j].field && rows[i].bit == rows[j].bit) {
        return false;
      }
    }
  }
  return true;
}

// The bits of `field` that boxes stand for.
constexpr uint32_t BoundBits(std::span<const Binding> rows, OptionField field) {
  uint32_t bits = 0;
  for (const Binding& row : rows) {
    if (row.kind == Binding::Kind::Check && row.field == field) {
      bits |= row.bit;
    }
  }
  return bits;
}

// ---- The engine.

bool IsOffered(const Session& session, const Binding& row);

// Every list gets its choices and every number its arrows' range.
void Fill(Session& session, ui::Hwnd page, std::span<const Binding> rows);

// The same for what the driver offers; the controls of the rest are hidden instead.
void FillOffered(Session& session, ui::Hwnd page, std::span<const Binding> rows);

// Every control shows its field: a list selects its choice (none when the value has none), a
// box is ticked by its bit, a number sets its arrows and then its text, so that a value outside
// the arrows' range shows as stored.
void Display(Session& session, ui::Hwnd page, std::span<const Binding> rows);

// The controls of every row the driver does not offer are hidden; nothing moves.
void HideUnoffered(Session& session, ui::Hwnd page, std::span<const Binding> rows);

// Every field takes its control, hidden ones too: a list without a selection keeps the value, a
// box sets or clears its bit alone, and a number box still showing the stored value keeps it.
void ReadBack(Session& session, ui::Hwnd page, std::span<const Binding> rows);

}  // namespace pages
