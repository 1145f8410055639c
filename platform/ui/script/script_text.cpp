#include "platform/ui/script/script_text.h"

#include <cstdio>

#include "platform/text/utf.h"

namespace script {
namespace {

// Appends `utf8`, one character's bytes, escaped when it is a quote, a backslash or a control
// that would reach whoever reads the output as it is.
void AppendCharacter(std::string& out, char32_t ch, std::string_view utf8) {
  const char* escape = ch == u'"'    ? "\\\""
                       : ch == u'\\' ? "\\\\"
                       : ch == u'\n' ? "\\n"
                       : ch == u'\t' ? "\\t"
                       : ch == u'\r' ? "\\r"
                                     : nullptr;
  char hex[7];
  if (escape != nullptr) {
    out += escape;
  } else if (ch < 0x20 || ch == 0x7F) {
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(ch));
    out += hex;
  } else if (ch >= 0x80 && ch <= 0x9F) {
    std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(ch));
    out += hex;
  } else {
    out += utf8;
  }
}

// The length of the UTF-8 sequence that `lead` starts; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  return lead < 0x80                    ? 1
         : lead >= 0xC2 && lead <= 0xDF ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 0;
}

}  // namespace

std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    // A pair is one character; an unpaired surrogate stays a unit of its own.
    const size_t units = i + 1 < text.size() && text::IsSurrogatePair(text[i], text[i + 1]) ? 2 : 1;
    const std::u16string_view character = text.substr(i, units);
    AppendCharacter(out, units == 2 ? 0x10000 : character[0], text::ToUtf8(character));
    i += units - 1;
  }
  out += '"';
  return out;
}

std::string QuoteBytes(std::string_view bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const size_t length = SequenceLength(lead);
    const std::string_view sequence = bytes.substr(i, length);
    if (length == 0 || sequence.size() < length || !text::IsUtf8(sequence)) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", lead);
      out += hex;
      ++i;
      continue;
    }
    // Only a one-byte character or a two-byte one can be a control.
    const char32_t ch = length == 1   ? lead
                        : length == 2 ? ((lead & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu)
                                      : 0x800;
    AppendCharacter(out, ch, sequence);
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace script
