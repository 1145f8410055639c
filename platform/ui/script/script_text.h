#pragma once
// Text at the script's edge: the script is UTF-8, the runtime's texts are UTF-16.

#include <optional>
#include <string>
#include <string_view>

namespace script {

std::string ToUtf8(std::u16string_view text);
// nullopt when `text` is not well-formed UTF-8.
std::optional<std::u16string> FromUtf8(std::string_view text);
// The text in double quotes, with \" \\ and \n escapes, as UTF-8.
std::string Quote(std::u16string_view text);

}  // namespace script
