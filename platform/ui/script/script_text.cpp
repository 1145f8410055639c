#include "platform/ui/script/script_text.h"

#include "platform/text/utf.h"

namespace script {

std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (char c : text::ToUtf8(text)) {
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace script
