#pragma once
// Text at the script's edge: the script is UTF-8, the runtime's texts are UTF-16.

#include <string>
#include <string_view>

namespace script {

// The text in double quotes as UTF-8, with \" \\ \n \t \r escapes and \xNN for any other
// control byte (below 0x20, and 0x7F).
std::string Quote(std::u16string_view text);

}  // namespace script
