#include "platform/skvread/ini.h"

#include <set>

#include "platform/text/utf.h"

namespace skvread {

// A line of 0 or less means the problem concerns the whole file, so no number is shown: `f.ini:
// reason` against `f.ini:3: reason`.
std::string Problem::Text() const {
  if (line <= 0) {
    return file + ": " + reason;
  }
  return file + ":" + std::to_string(line) + ": " + reason;
}

// Compares keys exactly, case included. The pointer leads into `entries`, so it holds only until
// that vector changes; null when the key is absent.
const IniEntry* IniSection::Find(std::string_view key) const {
  for (const IniEntry& e : entries) {
    if (e.key == key) {
      return &e;
    }
  }
  return nullptr;
}

// Returns a view into the caller's buffer. Dropping `\r` lets files with CRLF line ends parse like
// the others.
std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && space(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

void AppendEscaped(std::string& out, std::string_view text, bool keepLineFeeds) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // The plain runs between control bytes go in whole: most texts hold none.
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte >= 0x20 && byte != 0x7F) || (keepLineFeeds && byte == '\n')) {
      continue;
    }
    out.append(text.substr(plain, i - plain));
    const char escaped[] = {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
    out.append(escaped, sizeof escaped);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

std::string EscapeControls(std::string_view text, bool keepLineFeeds) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, keepLineFeeds);
  return out;
}

std::string Quoted(std::string_view text, char open, char close) {
  constexpr size_t kShown = 64;
  // Characters are counted by their first bytes; a continuation byte starts none.
  size_t characters = 0;
  size_t cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    // True just once, at the first byte of the 65th character, so the cut never splits a
    // character. The loop runs on to count them all: 70 characters show 64 and then `... (70
    // characters)`.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == kShown) {
      cut = i;
    }
  }
  std::string out = open + EscapeControls(text.substr(0, cut)) + close;
  if (cut < text.size()) {
    out += "... (" + std::to_string(characters) + " characters)";
  }
  return out;
}

namespace {

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

// A `;` that opens the value or follows white space starts a comment at the end of a line.
std::string_view StripComment(std::string_view value) {
  if (!value.empty() && value[0] == ';') {
    return {};
  }
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
      return value.substr(0, i);
    }
  }
  return value;
}

}  // namespace

std::optional<IniFile> ParseIni(std::string_view text, const std::string& file, Problem* problem) {
  IniFile ini;
  ini.file = file;
  const auto fail = [&](int line, std::string reason) {
    *problem = Problem{file, line, std::move(reason)};
    return std::nullopt;
  };
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  std::set<std::string> sectionNames;
  std::set<std::string> keys;
  int lineNo = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    if (!text::IsUtf8(raw)) {
      return fail(lineNo, "the line is not UTF-8 text");
    }
    const std::string_view line = Trim(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') {
      continue;
    }
    if (line[0] == '[') {
      const std::string_view body = StripComment(line);
      const std::string_view closed = Trim(body);
      if (closed.size() < 3 || closed.back() != ']') {
        return fail(lineNo, "malformed section header");
      }
      std::string name(Trim(closed.substr(1, closed.size() - 2)));
      for (char c : name) {
        if (!IsKeyChar(c)) {
          return fail(lineNo, "malformed section name " + SectionName(name));
        }
      }
      if (!sectionNames.insert(name).second) {
        return fail(lineNo, "section " + SectionName(name) + " appears twice");
      }
      ini.sections.push_back(IniSection{name, lineNo, {}});
      keys.clear();
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      return fail(lineNo, "malformed line, expected key = value");
    }
    const std::string key(Trim(line.substr(0, eq)));
    if (key.empty()) {
      return fail(lineNo, "malformed line, the key is missing");
    }
    for (char c : key) {
      if (!IsKeyChar(c)) {
        return fail(lineNo, "malformed key " + Quoted(key));
      }
    }
    if (ini.sections.empty()) {
      return fail(lineNo, "key " + Quoted(key) + " is outside any section");
    }
    if (!keys.insert(key).second) {
      return fail(lineNo, "key " + Quoted(key) + " appears twice in " +
                              SectionName(ini.sections.back().name));
    }
    const std::string value(Trim(StripComment(Trim(line.substr(eq + 1)))));
    ini.sections.back().entries.push_back(IniEntry{key, value, lineNo});
  }
  ini.lineCount = lineNo;
  return ini;
}

// Takes decimal or 0x hexadecimal, with an optional minus before either: `-0x10` is -16. `out` is
// written only on success.
bool ParseNumber(std::string_view text, int64_t min, int64_t max, int64_t* out) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Twelve digits at most, leading zeros included, keep the value far inside int64_t, so the loop
  // below cannot overflow.
  if (text.empty() || text.size() > 12) {
    return false;
  }
  int64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    value = value * base + digit;
  }
  if (negative) {
    value = -value;
  }
  if (value < min || value > max) {
    return false;
  }
  *out = value;
  return true;
}

// Blank text gives no items, but empty places between commas are kept: `a,,b` gives three items
// and `a,` two. The items are views into the caller's text and must not outlive it.
std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> items;
  text = Trim(text);
  if (text.empty()) {
    return items;
  }
  size_t at = 0;
  while (true) {
    const size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) {
      items.push_back(Trim(text.substr(at)));
      return items;
    }
    items.push_back(Trim(text.substr(at, comma - at)));
    at = comma + 1;
  }
}

}  // namespace skvread
