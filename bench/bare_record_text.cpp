/*
 * Converts a settings record to ini text and back by walking two field tables, one for the options
 * at the record's start and one applied to each symbology entry at its own base. The formatter
 * follows table order. The parser takes sections and keys in any order, and between lines it
 * remembers only the current section's table and base address.
 */
#include "bench/bare_record_text.h"

#include <charconv>

namespace bench {

namespace {

using skvread::Field;

// Fills the digits from the right, lowest four bits first, and drops what does not fit: 0x12345
// with four digits gives 0x2345. The buffer holds the prefix and at most eight digits.
void AppendHex(std::string& out, uint32_t value, int digits) {
  constexpr std::string_view hexDigits = "0123456789ABCDEF";
  char text[10] = {'0', 'x'};
  for (int i = digits - 1; i >= 0; --i) {
    text[2 + i] = hexDigits[value & 0xF];
    value >>= 4;
  }
  out.append(text, 2 + digits);
}

// The field's offset counts from base, not from the record's start, so the offset 0 test below
// applies to a symbology entry's first field as well.
void AppendField(std::string& out, const Field& f, const uint8_t* base) {
  const uint32_t value = skvread::ReadLe(base + f.offset, f.width);
  out.append(f.name);
  out.append(" = ");
  if (f.hex) {
    // The symbology mask keeps all eight digits, the key masks four.
    AppendHex(out, value, f.width == 4 && f.offset == 0 ? 8 : 4);
  } else {
    // The largest 32-bit value, 4294967295, has ten digits, so the conversion cannot run out of
    // room.
    char text[12];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
  }
  out.push_back('\n');
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  // A carriage return is dropped at the end only, which lets lines ending in CR LF parse like
  // plain ones.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Accepts decimal, or hex after 0x, and writes out only on success. The whole text must be used
// up: "0x1F" gives 31, while "12a", "-1", an empty text and a bare "0x" are refused, as is a
// number above max or beyond 32 bits.
bool ParseValue(std::string_view text, uint32_t max, uint32_t& out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size() || value > max) {
    return false;
  }
  out = value;
  return true;
}

}  // namespace

void FormatBareRecord(const skvread::RecordBytes& record, std::string& out) {
  out.clear();
  out.append("[options]\n");
  for (const Field& f : skvread::optionFields) {
    AppendField(out, f, record.data());
  }
  for (int e = 0; e < skvread::kEntryCount; ++e) {
    char number[4];
    const auto end = std::to_chars(number, number + sizeof number, e).ptr;
    out.append("\n[symbology.");
    out.append(number, end);
    out.append("]\n");
    for (const Field& f : skvread::entryFields) {
      AppendField(out, f, record.data() + skvread::EntryBase(e));
    }
  }
}

// Writes into the record line by line: after a false return the fields before the bad line are
// already changed, and keys not named keep their earlier values.
bool ParseBareRecord(std::string_view text, skvread::RecordBytes& record) {
  constexpr std::string_view symbologyPrefix = "[symbology.";
  const Field* fields = nullptr;
  size_t fieldCount = 0;
  uint8_t* base = nullptr;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line =
        TrimSpace(text.substr(0, newline == std::string_view::npos ? text.size() : newline));
    // The last line may lack a newline; taking the whole rest then ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') {
      continue;
    }
    if (line == "[options]") {
      fields = skvread::optionFields.data();
      fieldCount = skvread::optionFields.size();
      base = record.data();
      continue;
    }
    if (line.starts_with(symbologyPrefix) && line.back() == ']') {
      // "[symbology.12]" has 14 characters; less the prefix's 11 and the closing bracket, two
      // digits remain.
      const std::string_view digits =
          line.substr(symbologyPrefix.size(), line.size() - symbologyPrefix.size() - 1);
      uint32_t entry;
      if (!ParseValue(digits, skvread::kEntryCount - 1, entry)) {
        return false;
      }
      fields = skvread::entryFields.data();
      fieldCount = skvread::entryFields.size();
      base = record.data() + skvread::EntryBase(static_cast<int>(entry));
      continue;
    }
    const size_t eq = line.find('=');
    // The base is null until the first section header, so a key before it is refused.
    if (eq == std::string_view::npos || base == nullptr) {
      return false;
    }
    const std::string_view key = TrimSpace(line.substr(0, eq));
    for (size_t i = 0; i < fieldCount; ++i) {
      const Field& f = fields[i];
      if (f.name != key) {
        continue;
      }
      uint32_t value;
      if (!ParseValue(TrimSpace(line.substr(eq + 1)), f.width == 1 ? 0xFF : 0xFFFFFFFF, value)) {
        return false;
      }
      skvread::WriteLe(base + f.offset, f.width, value);
      break;
    }
  }
  return true;
}

}  // namespace bench
