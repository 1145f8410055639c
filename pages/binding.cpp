/*
 * Moves values between a page's controls and the settings, one table row per control. Filling
 * prepares lists and number ranges, Display shows the stored values, and ReadBack stores what the
 * controls hold. Each access goes through OptionField, which uses either an accessor pair or a
 * member of the options record. Rows the driver does not offer are hidden, but Display and
 * ReadBack still run over every row they are given.
 */
#include "pages/binding.h"

#include <algorithm>
#include <string>

#include "settings/catalogue.h"
#include "settings/settings.h"

namespace pages {
namespace {

constexpr uint8_t kEmptyByte = 0xFF;
constexpr int32_t kEmptyWord = -1;
constexpr size_t kNumberChars = 7;

// Without a count function of its own, a row lists its whole table.
int Listed(const Session& session, const Binding& row) {
  return row.listed == nullptr ? ChoiceCount(*row.table) : row.listed(session.capabilities.lists);
}

// A search over the listed choices takes its bound from the driver's list.
ShowRule RuleOf(const Session& session, const Binding& row) {
  // Works on a copy, since the row is shared and constant while the bound depends on the session's
  // capabilities.
  ShowRule rule = row.rule;
  if (rule.kind == ShowRule::Kind::Search && rule.bound == kListedBound) {
    rule.bound = Listed(session, row);
  }
  return rule;
}

void FillRow(Session& session, ui::Hwnd page, const Binding& row) {
  if (row.kind == Binding::Kind::List) {
    Fill(session.ui, page, row.id, *row.table, Listed(session, row));
  } else if (row.kind == Binding::Kind::Number) {
    session.ui.SetUpDownRange(page, row.arrows, row.low, row.high);
  }
}

void Hide(Session& session, ui::Hwnd page, const Binding& row) {
  for (int id : ControlsOf(row)) {
    if (id != ui::kNoControlId) {
      session.ui.ShowControl(page, id, false);
    }
  }
}

// The text Display gives a number box: the stored value in signed decimal.
std::u16string StoredText(const Session& session, const Binding& row) {
  return settings::DecimalText(static_cast<int32_t>(row.field.Get(session)));
}

void DisplayRow(Session& session, ui::Hwnd page, const Binding& row) {
  const uint32_t value = row.field.Get(session);
  switch (row.kind) {
    case Binding::Kind::List:
      Show(session.ui, page, row.id, *row.table, value, RuleOf(session, row));
      return;
    case Binding::Kind::Check:
      session.ui.CheckButton(page, row.id, (value & row.bit) != 0);
      return;
    case Binding::Kind::Number:
      session.ui.SetUpDownPos(page, row.arrows, static_cast<int32_t>(value));
      // The text goes in last, so the box ends up with exactly the string ReadRow later compares
      // with.
      session.ui.SetText(page, row.id, StoredText(session, row));
      return;
  }
}

uint32_t ReadRow(Session& session, ui::Hwnd page, const Binding& row) {
  const uint32_t value = row.field.Get(session);
  switch (row.kind) {
    case Binding::Kind::List:
      return ReadBack(session.ui, page, row.id, *row.table, value);
    case Binding::Kind::Check:
      // Changes this row's bit alone: with value 5 and bit 4, an unticked box gives 1.
      return session.ui.IsButtonChecked(page, row.id) ? value | row.bit : value & ~row.bit;
    case Binding::Kind::Number: {
      // Also a number longer than the rule reads stays as it was while its text does.
      const std::u16string text = session.ui.GetText(page, row.id);
      // An untouched 12345678 stays whole, where parsing it would cut it to 1234567.
      return text == StoredText(session, row) ? value : static_cast<uint32_t>(row.fromText(text));
    }
  }
  return value;
}

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Resolved on each access, so a row with kShownSymbology follows the page's current symbology.
int SymbologyOf(const Session& session, int symbology) {
  return symbology == kShownSymbology ? session.symbology.currentSymbology : symbology;
}

}  // namespace

uint32_t OptionField::Get(const Session& session) const {
  const settings::AllOptions& options = session.settings.options;
  if (get_ != nullptr) {
    return get_(session.settings, SymbologyOf(session, symbology_));
  }
  return isByte() ? options.*byte_ : options.*word_;
}

void OptionField::Set(Session& session, uint32_t value) const {
  settings::AllOptions& options = session.settings.options;
  if (set_ != nullptr) {
    set_(session.settings, SymbologyOf(session, symbology_), value);
  } else if (isByte()) {
    // Keeps the low eight bits: 300 is stored as 44, and -1 as 255.
    options.*byte_ = static_cast<uint8_t>(value);
  } else {
    options.*word_ = value;
  }
}

uint32_t GetEnableFlag(const settings::Settings& settings, int symbology) {
  return settings.edits[static_cast<size_t>(symbology)].enabled;
}

void SetEnableFlag(settings::Settings& settings, int symbology, uint32_t value) {
  settings::SetEnabled(settings, symbology, value != 0);
}

// Reads blanks, one optional sign, then digits up to the first other character; no digits give 0.
// Blanks and the sign count towards the seven characters, so "-1234567" gives -123456 and " 12ab"
// gives 12.
int32_t NumberFromText(std::u16string_view text) {
  // Seven characters hold at most seven digits, which cannot overflow.
  text = text.substr(0, std::min(text.size(), kNumberChars));
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) {
    ++i;
  }
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    ++i;
  }
  int32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - u'0');
  }
  return negative ? -value : value;
}

// True as soon as one entry differs from the empty marker; an empty list offers nothing.
bool AnyOffered(std::span<const uint8_t> list) {
  return std::any_of(list.begin(), list.end(), [](uint8_t v) { return v != kEmptyByte; });
}

bool AnyOffered(std::span<const int32_t> list) {
  return std::any_of(list.begin(), list.end(), [](int32_t v) { return v != kEmptyWord; });
}

// A row without a predicate counts as offered on every terminal.
bool IsOffered(const Session& session, const Binding& row) {
  return row.offered == nullptr || row.offered(session.capabilities, row);
}

void Fill(Session& session, ui::Hwnd page, std::span<const Binding> rows) {
  for (const Binding& row : rows) {
    FillRow(session, page, row);
  }
}

void FillOffered(Session& session, ui::Hwnd page, std::span<const Binding> rows) {
  for (const Binding& row : rows) {
    if (IsOffered(session, row)) {
      FillRow(session, page, row);
    } else {
      Hide(session, page, row);
    }
  }
}

void Display(Session& session, ui::Hwnd page, std::span<const Binding> rows) {
  for (const Binding& row : rows) {
    DisplayRow(session, page, row);
  }
}

void HideUnoffered(Session& session, ui::Hwnd page, std::span<const Binding> rows) {
  for (const Binding& row : rows) {
    if (!IsOffered(session, row)) {
      Hide(session, page, row);
    }
  }
}

void ReadBack(Session& session, ui::Hwnd page, std::span<const Binding> rows) {
  for (const Binding& row : rows) {
    // Each row is stored before the next is read, so check rows sharing one field add up: each
    // starts from the value the previous one left. Reading them all first would keep only the last
    // row's bit change.
    row.field.Set(session, ReadRow(session, page, row));
  }
}

}  // namespace pages
