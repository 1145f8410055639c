/*
 * Turns the settings record into ini text and back, with the field tables deciding names, offsets,
 * widths and number form in both directions. Writing walks the tables in order, so the same bytes
 * give the same text. Reading takes sections in whatever order they come, stores each value at its
 * table offset in a scratch record, and then checks that nothing was left out. The caller's record
 * is written only after all checks have passed, and the first problem ends the work.
 */
#include "platform/skvread/record_ini.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace skvread {

namespace {

// One "name = value" line: decimal, or 0x and upper-case hexadecimal of at least 8 digits for
// the enables and 4 for the others. Straight into `out`: a record is some 200 lines.
void AppendField(std::string& out, const Field& f, const uint8_t* at) {
  const uint32_t value = ReadLe(at + f.offset, f.width);
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value, f.hex ? 16 : 10).ptr;
  const size_t digits = static_cast<size_t>(end - text);
  out += f.name;
  out += " = ";
  if (f.hex) {
    // Offset 0 with width 4 singles out the enables; entry fields at offset 0 are one byte wide. A
    // value of 0x1F becomes 0x0000001F there and 0x001F in triggerKeys.
    const size_t least = f.width == 4 && f.offset == 0 ? 8 : 4;
    out += "0x";
    out.append(least > digits ? least - digits : 0, '0');
    for (const char* c = text; c != end; ++c) {
      // to_chars writes hexadecimal letters in lower case.
      out += *c >= 'a' ? static_cast<char>(*c - 'a' + 'A') : *c;
    }
  } else {
    out.append(text, digits);
  }
  out += '\n';
}

std::string SymbologySectionName(int entry) { return "symbology." + std::to_string(entry); }

}  // namespace

int SymbologySectionEntry(std::string_view name) {
  constexpr std::string_view prefix = "symbology.";
  if (name.substr(0, prefix.size()) != prefix) {
    return -1;
  }
  const std::string_view digits = name.substr(prefix.size());
  // Each entry has just one accepted spelling: "symbology.7" is entry 7, while "symbology.07" is
  // refused. Otherwise two sections could name the same entry without being repeats to ParseIni.
  if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) {
    return -1;
  }
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      return -1;
    }
    n = n * 10 + (c - '0');
  }
  // Two digits reach 99, so 32 and above are turned away here.
  return n < kEntryCount ? n : -1;
}

namespace {

// Stores the values first and then looks for missing keys. The base is the start of the record for
// [options] and the start of the entry for a symbology: entry 3 begins at 4 + 6 * 3 = 22, so its
// maxLength goes to byte 24.
bool ParseFields(const IniSection& section, const Field* fields, size_t count, uint8_t* base,
                 const std::string& file, Problem* problem) {
  for (const IniEntry& e : section.entries) {
    const Field* field = nullptr;
    for (size_t i = 0; i < count; ++i) {
      if (fields[i].name == e.key) {
        field = &fields[i];
      }
    }
    if (field == nullptr) {
      *problem = Problem{file, e.line,
                         "unknown key " + Quoted(e.key) + " in " + SectionName(section.name)};
      return false;
    }
    const int64_t max = field->width == 1 ? 0xFF : 0xFFFFFFFFLL;
    int64_t value;
    if (!ParseNumber(e.value, 0, max, &value)) {
      int64_t any;
      // The second, much wider parse only chooses the message: 300 for buzzer is a number that
      // does not fit 8 bits, while "abc" is a bad number.
      const bool number = ParseNumber(e.value, INT64_MIN / 2, INT64_MAX / 2, &any);
      *problem = Problem{file, e.line,
                         number ? "value " + e.value + " of " + e.key + " does not fit its " +
                                      std::to_string(field->width * 8) + "-bit field"
                                : "bad number " + Quoted(e.value) + " for " + e.key};
      return false;
    }
    WriteLe(base + field->offset, field->width, static_cast<uint32_t>(value));
  }
  // A missing key has no line of its own, so the problem points at the section's header.
  for (size_t i = 0; i < count; ++i) {
    if (section.Find(fields[i].name) == nullptr) {
      *problem = Problem{
          file, section.line,
          "missing key \"" + std::string(fields[i].name) + "\" in " + SectionName(section.name)};
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsRecordSection(std::string_view name) {
  return name == "options" || SymbologySectionEntry(name) >= 0;
}

std::string FormatRecord(const RecordBytes& record) {
  std::string out;
  out.reserve(6 << 10);
  out += "[options]\n";
  for (const Field& f : optionFields) {
    AppendField(out, f, record.data());
  }
  for (int e = 0; e < kEntryCount; ++e) {
    out += "\n[";
    out += SymbologySectionName(e);
    out += "]\n";
    for (const Field& f : entryFields) {
      AppendField(out, f, record.data() + EntryBase(e));
    }
  }
  return out;
}

bool ParseRecord(const IniFile& ini, const std::vector<const IniSection*>& sections,
                 RecordBytes* record, Problem* problem) {
  // Filled in place of the caller's record, which therefore stays as it was when a later section
  // fails.
  RecordBytes parsed{};
  bool seenOptions = false;
  std::array<bool, kEntryCount> seenEntry{};
  for (const IniSection* s : sections) {
    if (s->name == "options") {
      if (!ParseFields(*s, optionFields.data(), optionFields.size(), parsed.data(), ini.file,
                       problem)) {
        return false;
      }
      seenOptions = true;
      continue;
    }
    const int entry = SymbologySectionEntry(s->name);
    if (entry < 0) {
      *problem = Problem{ini.file, s->line, "unknown section " + SectionName(s->name)};
      return false;
    }
    if (!ParseFields(*s, entryFields.data(), entryFields.size(), parsed.data() + EntryBase(entry),
                     ini.file, problem)) {
      return false;
    }
    seenEntry[entry] = true;
  }
  const int endLine = ini.lineCount > 0 ? ini.lineCount : 1;
  if (!seenOptions) {
    *problem = Problem{ini.file, endLine, "missing section [options]"};
    return false;
  }
  // Reports the lowest entry that is missing, whatever order the sections came in.
  for (int e = 0; e < kEntryCount; ++e) {
    if (!seenEntry[e]) {
      *problem = Problem{ini.file, endLine, "missing section [" + SymbologySectionName(e) + "]"};
      return false;
    }
  }
  *record = parsed;
  return true;
}

bool ParseRecordText(std::string_view text, const std::string& file, RecordBytes* record,
                     Problem* problem) {
  const std::optional<IniFile> ini = ParseIni(text, file, problem);
  if (!ini) {
    return false;
  }
  // The pointers lead into ini, which must outlive the ParseRecord call and keep its sections
  // unchanged until then.
  std::vector<const IniSection*> sections;
  for (const IniSection& s : ini->sections) {
    sections.push_back(&s);
  }
  return ParseRecord(*ini, sections, record, problem);
}

}  // namespace skvread
