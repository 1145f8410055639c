#pragma once
// Text at the script's edge: the script is UTF-8, the runtime's texts are UTF-16.

#include <string>
#include <string_view>

namespace script {

// The text in double quotes as UTF-8, with \" \\ \n \t \r escapes, \xNN for any other C0
// control (below 0x20, and 0x7F) and \u0080 to \u009F for the C1 controls.
std::string Quote(std::u16string_view text);
// The same for bytes read from the script; a byte that starts no well-formed UTF-8 sequence is
// written as \xNN.
std::string QuoteBytes(std::string_view bytes);

}  // namespace script
