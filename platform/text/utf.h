#pragma once
// Conversions between the encodings the platform meets: UTF-16 texts of the runtime, UTF-8 of
// files, names and terminals, UTF-32 of screen cells.

#include <optional>
#include <string>
#include <string_view>

namespace text {

// An unpaired surrogate is written as its own three-byte sequence, so that different texts
// never give the same bytes (names and titles are compared as UTF-8).
std::string ToUtf8(std::u16string_view text);
// Each code point is written as it is, unchecked.
std::string ToUtf8(std::u32string_view text);
// One code point, unchecked, appended to `out`.
void AppendUtf8(std::string& out, char32_t c);

// nullopt unless `text` is well-formed UTF-8: no stray or cut-short sequence, no overlong form,
// no surrogate, nothing above U+10FFFF.
std::optional<std::u16string> FromUtf8(std::string_view text);
// Whether FromUtf8 would take `text`, without making the UTF-16 text.
bool IsUtf8(std::string_view text);

// For showing: an unpaired surrogate becomes U+FFFD.
std::u32string ToUtf32(std::u16string_view text);
// For showing and typed bytes: a byte that starts no complete sequence becomes U+FFFD and
// decoding goes on at the next byte, so one bad byte never swallows good text after it.
std::u32string ToUtf32(std::string_view utf8);
// The code point of `sequence` when it is one whole sequence, decoded as ToUtf32 decodes it;
// U+FFFD otherwise. Makes no string.
char32_t ToCodePoint(std::string_view sequence);

void AppendUtf16(std::u16string& text, char32_t ch);
// The units AppendUtf16 appends for `ch`.
constexpr size_t Utf16Length(char32_t ch) { return ch < 0x10000 ? 1 : 2; }
// Whether `high` and `low` are the two units of one character.
constexpr bool IsSurrogatePair(char16_t high, char16_t low) {
  return high >= 0xD800 && high < 0xDC00 && low >= 0xDC00 && low < 0xE000;
}

#if defined(_WIN32)
// The platform's wide texts are UTF-16. A text that is not UTF-8 gives an empty one.
inline std::wstring ToWide(std::string_view utf8) {
  const std::u16string units = FromUtf8(utf8).value_or(u"");
  return std::wstring(units.begin(), units.end());
}
inline std::string FromWide(std::wstring_view wide) {
  return ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}
#endif

}  // namespace text
