#include "platform/text/utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Hex(std::string_view bytes) {
  std::string out;
  constexpr char digits[] = "0123456789abcdef";
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 0xF];
    out += ' ';
  }
  return out;
}

std::string Hex(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) {
    out += std::to_string(static_cast<int>(u)) + ' ';
  }
  return out;
}

constexpr char16_t kHigh = 0xD800;
constexpr char16_t kLow = 0xDC00;

TEST(ToUtf8, EncodesUtf16AndKeepsUnpairedSurrogates) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"", ""},
      {u"plain 12", "plain 12"},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"ｽｷｬﾅ動作", "\xEF\xBD\xBD\xEF\xBD\xB7\xEF\xBD\xAC\xEF\xBE\x85\xE5\x8B\x95\xE4\xBD\x9C"},
      {u"\U00010000\U0001F600\U0010FFFF", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {{u'x', kHigh, u'y'}, "x\xED\xA0\x80y"},
      {{u'x', kLow}, "x\xED\xB0\x80"},
      {{kHigh}, "\xED\xA0\x80"},                    // a high surrogate with nothing after it
      {{kLow, kHigh}, "\xED\xB0\x80\xED\xA0\x80"},  // the wrong order is no pair
      {{kHigh, kHigh, kLow}, "\xED\xA0\x80\xF0\x90\x80\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(text::ToUtf8(c.text)), Hex(c.bytes)) << Hex(c.text);
  }
}

// Names and titles are compared as UTF-8: texts that differ only in unpaired surrogates, or
// in an unpaired surrogate against the replacement character, must stay apart.
TEST(ToUtf8, DifferentTextsNeverGiveTheSameBytes) {
  const std::vector<std::u16string> texts = {
      {u'a', kHigh},       {u'a', 0xDBFF},
      {u'a', kLow},        {u'a', 0xDFFF},
      {u'a', 0xFFFD},      {u'a'},
      {u'a', kHigh, kLow}, {u'a', kHigh, kLow, kLow},
      {u'a', kLow, kHigh}, {u'a', kHigh, kHigh},
  };
  std::set<std::string> seen;
  for (const std::u16string& t : texts) {
    EXPECT_TRUE(seen.insert(text::ToUtf8(t)).second) << Hex(t);
  }
}

TEST(ToUtf8, EncodesCodePoints) {
  struct Case {
    std::u32string text;
    std::string bytes;
  };
  const Case cases[] = {
      {U"", ""},
      {U"A\u007F", "A\x7F"},
      {U"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
      {U"\u0800\uFFFD\uFFFF", "\xE0\xA0\x80\xEF\xBF\xBD\xEF\xBF\xBF"},
      {U"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {U"ｽｷｬﾅ動作2 \U0001F600", "ｽｷｬﾅ動作2 \U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(text::ToUtf8(c.text)), Hex(c.bytes)) << Hex(c.bytes);
  }
  EXPECT_EQ(text::ToUtf8(text::ToUtf32(u"ｽｷｬﾅ動作2 \U0001F600")), "ｽｷｬﾅ動作2 \U0001F600");
}

// Strict decoding, for files and typed script text: any flaw refuses the whole text.
TEST(FromUtf8, DecodesWellFormedTextOnly) {
  struct Case {
    std::string bytes;
    std::optional<std::u16string> text;
  };
  const Case cases[] = {
      {"", u""},
      {" 12 ", u" 12 "},
      {"\xEF\xBD\xBD\xE5\x8B\x95", u"ｽ動"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", u"\u0080\u0800\U00010000"},  // smallest forms
      {"\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},  // either side of the surrogates
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xFF", std::nullopt},
      {"\xE5\x8B", std::nullopt},              // cut short
      {"ok\xF0\x9F\x98", std::nullopt},        // cut short at the end
      {"\xC0\xAF", std::nullopt},              // overlong
      {"\xE0\x80\xAF", std::nullopt},          // overlong
      {"\xF0\x8F\xBF\xBF", std::nullopt},      // overlong
      {"\xED\xA0\x80", std::nullopt},          // a surrogate
      {"\xED\xBF\xBF", std::nullopt},          // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},      // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", std::nullopt},  // no five-byte forms
      {"a\x80", std::nullopt},                 // a stray continuation byte
      {"\xE5\x41\x95", std::nullopt},          // a continuation byte missing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::FromUtf8(c.bytes), c.text) << Hex(c.bytes);
    EXPECT_EQ(text::IsUtf8(c.bytes), c.text.has_value()) << Hex(c.bytes);
    // ASCII is passed in words: each flaw is met at every place in a word, and after one.
    for (size_t before = 1; before <= 9; ++before) {
      const std::string placed = std::string(before, 'x') + c.bytes + std::string(9, 'y');
      EXPECT_EQ(text::IsUtf8(placed), c.text.has_value()) << Hex(placed);
    }
  }
}

TEST(FromUtf8, ReversesToUtf8OnWellFormedText) {
  const std::u16string texts[] = {
      u"", u"Code39", u"ｽｷｬﾅ動作", u"\u00e9\U0001F600\U0010FFFF", u"\uD7FF\uE000\uFFFF",
  };
  for (const std::u16string& t : texts) {
    EXPECT_EQ(text::FromUtf8(text::ToUtf8(t)), t) << Hex(t);
  }
  // What an unpaired surrogate becomes is not UTF-8, and reading it back says so.
  EXPECT_EQ(text::FromUtf8(text::ToUtf8(std::u16string{u'a', kHigh})), std::nullopt);
}

TEST(ToUtf32, JoinsPairsAndReplacesUnpairedSurrogates) {
  struct Case {
    std::u16string text;
    std::u32string code;
  };
  const Case cases[] = {
      {u"", U""},
      {u"ｽ動2", U"ｽ動2"},
      {u"\U0001F600\U0010FFFF", U"\U0001F600\U0010FFFF"},
      {{u'x', kHigh, u'y'}, U"x\uFFFDy"},
      {{u'x', kHigh}, U"x\uFFFD"},
      {{kLow, u'y'}, U"\uFFFDy"},
      {{kLow, kHigh}, U"\uFFFD\uFFFD"},
      {{kHigh, kHigh, kLow}, U"\uFFFD\U00010000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::ToUtf32(c.text), c.code) << Hex(c.text);
  }
}

// Lenient decoding, for the screen and typed bytes: each byte that starts no complete sequence
// shows as U+FFFD and what follows it is read afresh.
TEST(ToUtf32, ReplacesBrokenBytesOneByOne) {
  struct Case {
    std::string bytes;
    std::u32string code;
  };
  const Case cases[] = {
      {"", U""},
      {"ｽｷｬﾅ動作2 \U0001F600", U"ｽｷｬﾅ動作2 \U0001F600"},
      {"a\xE3\x81", U"a\uFFFD\uFFFD"},  // cut short at the end
      {"\x80"
       "a",
       U"\uFFFDa"},  // a stray continuation byte
      {"\xFFok", U"\uFFFDok"},
      {"\xE5\x41\x95", U"\uFFFDA\uFFFD"},  // a good byte in place of a continuation is kept
      {"\xE5\x8B\xE5\x8B\x95", U"\uFFFD\uFFFD動"},
      {"\xF8\x88\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // no five-byte forms
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::ToUtf32(c.bytes), c.code) << Hex(c.bytes);
  }
}

// Both decoders read well-formed text alike.
TEST(ToUtf32, AgreesWithFromUtf8OnWellFormedText) {
  const std::string texts[] = {"", "Code128", "\xEF\xBD\xBD\xE5\x8B\x95",
                               "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"};
  for (const std::string& t : texts) {
    const std::optional<std::u16string> units = text::FromUtf8(t);
    ASSERT_TRUE(units) << Hex(t);
    EXPECT_EQ(text::ToUtf32(*units), text::ToUtf32(t)) << Hex(t);
  }
}

// One typed character at a time, without a string: what ToUtf32 gives for one whole sequence,
// and U+FFFD for anything that is not exactly one.
TEST(ToCodePoint, DecodesOneWholeSequence) {
  struct Case {
    std::string bytes;
    char32_t code;
  };
  const Case cases[] = {
      {"a", U'a'},
      {"\xEF\xBD\xBD", U'ｽ'},
      {"\xF0\x9F\x98\x80", U'\U0001F600'},
      {"", U'\uFFFD'},
      {"\xE8\xAA", U'\uFFFD'},       // cut short
      {"\xE8\xAA\xADx", U'\uFFFD'},  // more than one
      {"ab", U'\uFFFD'},
      {"\x80", U'\uFFFD'},
      {"\xE5\x41\x95", U'\uFFFD'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::ToCodePoint(c.bytes), c.code) << Hex(c.bytes);
    const std::u32string all = text::ToUtf32(c.bytes);
    if (c.code != U'\uFFFD') {
      EXPECT_EQ(all, std::u32string(1, c.code)) << Hex(c.bytes);
    }
  }
}

TEST(AppendUtf16, AppendsOneOrTwoUnits) {
  struct Case {
    char32_t ch;
    std::u16string units;
  };
  const Case cases[] = {
      {U'A', u"A"},
      {U'動', u"動"},
      {U'\uFFFF', u"\uFFFF"},
      {U'\U00010000', {kHigh, kLow}},
      {U'\U0001F600', u"\U0001F600"},
      {U'\U0010FFFF', {0xDBFF, 0xDFFF}},
  };
  for (const Case& c : cases) {
    std::u16string text = u"ab";
    text::AppendUtf16(text, c.ch);
    EXPECT_EQ(text, u"ab" + c.units) << static_cast<uint32_t>(c.ch);
  }
}

}  // namespace
