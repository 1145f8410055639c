#pragma once
// Text at the script's edge: the script is UTF-8, the runtime's texts are UTF-16.

#include <string>
#include <string_view>

namespace script {

// The text in double quotes, with \" \\ and \n escapes, as UTF-8.
std::string Quote(std::u16string_view text);

}  // namespace script
