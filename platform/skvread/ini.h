#pragma once
// The ini form of the driver's files: sections, `key = value` lines, `;` or `#` comments.
// Parsing is strict: the first problem stops it and names the file and the line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skvread {

struct Problem {
  std::string file;
  int line = 0;  // 0 when the problem is with the file as a whole
  std::string reason;
  std::string Text() const;  // "file:line: reason"
};

struct IniEntry {
  std::string key;
  std::string value;
  int line;
};

struct IniSection {
  std::string name;
  int line;
  std::vector<IniEntry> entries;
  const IniEntry* Find(std::string_view key) const;
};

struct IniFile {
  std::string file;  // for problems
  int lineCount = 0;
  std::vector<IniSection> sections;
};

// Splits the text into sections; a malformed line, a key outside a section, a repeated section
// or a repeated key in a section, or text that is not UTF-8, is a problem.
std::optional<IniFile> ParseIni(std::string_view text, const std::string& file, Problem* problem);

// Decimal or 0x hexadecimal, optionally negative, within [min, max].
bool ParseNumber(std::string_view text, int64_t min, int64_t max, int64_t* out);

// Splits a comma list; an empty text gives no items. Items are trimmed.
std::vector<std::string_view> SplitList(std::string_view text);

std::string_view Trim(std::string_view text);

// Every control byte (below 0x20, and 0x7F) as \xNN, so that a message can reach a terminal
// without acting on it; with `keepLineFeeds` the lines of a text stay lines.
std::string EscapeControls(std::string_view text, bool keepLineFeeds = false);
// The same, added to the end of `out`.
void AppendEscaped(std::string& out, std::string_view text, bool keepLineFeeds = false);

// A text from a file for a message: in double quotes (or the marks given) with its control
// bytes escaped, and cut to 64 characters with the whole length added when it is longer.
std::string Quoted(std::string_view text, char open = '"', char close = '"');
// A section name as [name], cut the same way.
inline std::string SectionName(std::string_view name) { return Quoted(name, '[', ']'); }

}  // namespace skvread
