#include "platform/ui/script/script_text.h"

#include <cstdio>

#include "platform/text/utf.h"

namespace script {

std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (char c : text::ToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Any other control byte would reach whoever reads the output as it is.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace script
