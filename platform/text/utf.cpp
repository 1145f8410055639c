#include "platform/text/utf.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

constexpr int EncodedLength(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The smallest code point each sequence length may carry; anything below is overlong.
constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};

constexpr bool SmallestAreTight() {
  for (int n = 2; n <= 4; ++n) {
    if (EncodedLength(kSmallest[n]) != n || EncodedLength(kSmallest[n] - 1) != n - 1) {
      return false;
    }
  }
  return true;
}
static_assert(SmallestAreTight());

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point at text[*at], a surrogate pair joined; an unpaired surrogate is returned as
// it is. Moves *at past it.
char32_t NextCodePoint(std::u16string_view text, size_t* at) {
  const char32_t unit = text[(*at)++];
  if (*at < text.size() && IsSurrogatePair(static_cast<char16_t>(unit), text[*at])) {
    const char32_t low = text[(*at)++];
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  return unit;
}

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) {
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    return 2;
  }
  if ((lead & 0xF0) == 0xE0) {
    return 3;
  }
  if ((lead & 0xF8) == 0xF0) {
    return 4;
  }
  return 0;
}

// The code point of the `length`-byte sequence at text[at], forms unchecked; nullopt when the
// text ends first or a continuation byte is missing.
std::optional<char32_t> Gather(std::string_view text, size_t at, int length) {
  if (length == 0 || text.size() - at < static_cast<size_t>(length)) {
    return std::nullopt;
  }
  const auto lead = static_cast<uint8_t>(text[at]);
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

// Calls `each` with every code point of well-formed UTF-8; false at the first fault.
template <typename Each>
bool EachCodePoint(std::string_view text, Each each) {
  for (size_t i = 0; i < text.size();) {
    const int length = SequenceLength(static_cast<uint8_t>(text[i]));
    const std::optional<char32_t> c = Gather(text, i, length);
    if (!c || *c < kSmallest[length] || *c > 0x10FFFF || IsSurrogate(*c)) {
      return false;
    }
    each(*c);
    i += static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // The lead's marker bits for each length; the rest are continuation bytes of six bits. The
  // sequence is appended at once: a frame appends thousands.
  constexpr uint8_t leadMarks[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  const int length = EncodedLength(c);
  char bytes[4];
  bytes[0] = static_cast<char>(leadMarks[length] | (c >> (6 * (length - 1))));
  for (int k = 1; k < length; ++k) {
    bytes[k] = static_cast<char>(0x80 | ((c >> (6 * (length - 1 - k))) & 0x3F));
  }
  out.append(bytes, static_cast<size_t>(length));
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    AppendUtf8(out, NextCodePoint(text, &i));
  }
  return out;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::u16string> FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  if (!EachCodePoint(text, [&out](char32_t c) { AppendUtf16(out, c); })) {
    return std::nullopt;
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  // Stored files are mostly ASCII: runs of it are passed eight bytes at a time, and only the
  // other sequences are decoded.
  constexpr uint64_t kHighBits = 0x8080808080808080;
  size_t i = 0;
  while (i < text.size()) {
    uint64_t word = 0;
    if (text.size() - i >= sizeof word) {
      std::memcpy(&word, text.data() + i, sizeof word);
      if ((word & kHighBits) == 0) {
        i += sizeof word;
        continue;
      }
    }
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t length = std::max(1, SequenceLength(lead));
    if (!EachCodePoint(text.substr(i, length), [](char32_t) {})) {
      return false;
    }
    i += length;
  }
  return true;
}

std::u32string ToUtf32(std::u16string_view text) {
  // Never more code points than units: written in place, then cut to what was written.
  std::u32string out(text.size(), U'\0');
  size_t length = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, &i);
    out[length++] = IsSurrogate(c) ? kReplacement : c;
  }
  out.resize(length);
  return out;
}

std::u32string ToUtf32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const int length = SequenceLength(static_cast<uint8_t>(utf8[i]));
    const std::optional<char32_t> c = Gather(utf8, i, length);
    if (!c) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(*c);
    i += static_cast<size_t>(length);
  }
  return out;
}

char32_t ToCodePoint(std::string_view sequence) {
  if (sequence.empty()) {
    return kReplacement;
  }
  const int length = SequenceLength(static_cast<uint8_t>(sequence[0]));
  const std::optional<char32_t> c = Gather(sequence, 0, length);
  return c && sequence.size() == static_cast<size_t>(length) ? *c : kReplacement;
}

void AppendUtf16(std::u16string& text, char32_t ch) {
  if (ch < 0x10000) {
    text.push_back(static_cast<char16_t>(ch));
    return;
  }
  ch -= 0x10000;
  text.push_back(static_cast<char16_t>(0xD800 + (ch >> 10)));
  text.push_back(static_cast<char16_t>(0xDC00 + (ch & 0x3FF)));
}

}  // namespace text
