/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the events that come out. The decoder
 * keeps its state from one Feed to the next, so a sequence, a character or a paste may arrive in
 * pieces, and events are appended to the caller's list. An Esc by itself is ambiguous until the
 * caller reports through Timeout that nothing followed it. The table covers ordinary input; the
 * later tests cover oversized parameters, the limit on a paste, and when the decoder says that it
 * is waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/terminal/keys.h"
#include "platform/ui/ui.h"

namespace terminal {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InputEvent. Without it a failed comparison could not print the events through Describe.
void PrintTo(const InputEvent& event, std::ostream* out) { *out << Describe(event); }
}  // namespace terminal

namespace terminal_test {
namespace {

using terminal::InputEvent;
using terminal::Key;
using terminal::KeyDecoder;

// Fields that are not given keep InputEvent's defaults, here and in the builders below.
InputEvent K(Key key) { return InputEvent{key}; }
InputEvent T(char32_t ch) { return InputEvent{Key::Text, ch}; }
InputEvent P(std::u16string text) {
  InputEvent e{Key::Paste};
  e.text = std::move(text);
  return e;
}
// Takes the cell counted from 0, while the sequences count from 1: "0;12;3" is button 0 at (11,
// 2).
InputEvent M(int button, int x, int y, bool pressed) {
  InputEvent e{Key::Mouse};
  e.button = button;
  e.x = x;
  e.y = y;
  e.pressed = pressed;
  return e;
}

// Puts a list on one line for the failure messages, each event in brackets so that a text event of
// a blank can be seen.
std::string Show(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& e : events) {
    out += '[';
    out += terminal::Describe(e);
    out += "] ";
  }
  return out;
}

TEST(KeyDecoder, BytesToEvents) {
  struct Case {
    const char* name;
    // Each chunk stands for one read. Some literals are split after a hex escape, because a hex
    // digit right behind it would be taken as part of the escape.
    std::vector<std::string> chunks;  // fed one after the other
    bool timeout;                     // the caller's Esc delay passes at the end
    std::vector<InputEvent> events;
  };
  // CR and LF make one Enter when they come in the same read, but a CR ending one read and an LF
  // starting the next are two. In mouse reports 16 is the Ctrl flag and is removed from the
  // button, so 16 gives button 0, while 32 marks motion and gives no event. A paste becomes one
  // event at its end marker, however many reads it took, and an empty one gives nothing.
  const std::vector<Case> cases{
      {"ascii", {"ab1 "}, false, {T('a'), T('b'), T('1'), T(' ')}},
      {"utf-8 text", {"読ｱ"}, false, {T(U'読'), T(U'ｱ')}},
      {"utf-8 split over reads", {"\xE8\xAA", "\xAD"}, false, {T(U'読')}},
      {"broken utf-8 dropped", {"\xE8x"}, false, {T('x')}},
      {"enter as CR, LF and CR LF",
       {"\r", "\n", "\r\n"},
       false,
       {K(Key::Enter), K(Key::Enter), K(Key::Enter)}},
      {"tab and shift-tab", {"\t\x1b[Z"}, false, {K(Key::Tab), K(Key::BackTab)}},
      {"backspace both ways", {"\x7f\x08"}, false, {K(Key::Backspace), K(Key::Backspace)}},
      {"arrows CSI",
       {"\x1b[A\x1b[B\x1b[C\x1b[D"},
       false,
       {K(Key::Up), K(Key::Down), K(Key::Right), K(Key::Left)}},
      {"arrows SS3", {"\x1bOA\x1bOB"}, false, {K(Key::Up), K(Key::Down)}},
      {"the keypad's Enter", {"\x1bOM"}, false, {K(Key::Enter)}},
      {"arrow with modifiers", {"\x1b[1;5B"}, false, {K(Key::Down)}},
      {"page keys", {"\x1b[5~\x1b[6~"}, false, {K(Key::PageUp), K(Key::PageDown)}},
      {"F5 to F8",
       {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~"},
       false,
       {K(Key::F5), K(Key::F6), K(Key::F7), K(Key::F8)}},
      {"F5 on the Linux console", {"\x1b[[E"}, false, {K(Key::F5)}},
      {"sequence split over reads", {"\x1b", "[", "6", "~"}, false, {K(Key::PageDown)}},
      {"lone Esc waits for the delay", {"\x1b"}, false, {}},
      {"lone Esc after the delay", {"\x1b"}, true, {K(Key::Escape)}},
      {"Esc Esc", {"\x1b\x1b"}, true, {K(Key::Escape), K(Key::Escape)}},
      {"Alt and a letter is no key", {"\x1bqa"}, false, {T('a')}},
      {"Alt and a wide character is no key", {"\x1b読x"}, false, {T('x')}},
      {"Alt and Enter is no key", {"\x1b\r\t"}, false, {K(Key::Tab)}},
      {"Alt and a character split over reads", {"\x1b\xE8\xAA", "\xAD", "b"}, false, {T('b')}},
      {"Alt-O after the delay", {"\x1bO"}, true, {}},
      {"unfinished CSI given up", {"\x1b[1"}, true, {}},
      {"unknown sequence dropped", {"\x1b[99~x\x1b[5X"}, false, {T('x')}},
      {"other controls dropped", {"\x01\x1fz"}, false, {T('z')}},
      {"mouse press and release",
       {"\x1b[<0;12;3M\x1b[<0;12;3m"},
       false,
       {M(0, 11, 2, true), M(0, 11, 2, false)}},
      {"mouse beyond column 223", {"\x1b[<2;300;40M"}, false, {M(2, 299, 39, true)}},
      {"mouse with ctrl held", {"\x1b[<16;1;1M"}, false, {M(0, 0, 0, true)}},
      {"mouse motion ignored", {"\x1b[<32;5;5M"}, false, {}},
      {"mouse split over reads", {"\x1b[<0;4", "0;2M"}, false, {M(0, 39, 1, true)}},
      {"paste between its markers",
       {"a\x1b[200~b読 \x1b[201~c"},
       false,
       {T('a'), P(u"b読 "), T('c')}},
      {"line breaks, Tab, Esc and other controls in a paste are dropped",
       {"\x1b[200~1\r\n\t\x1b\x01\x7f\x08\xC2\x85\xC2\xA0"
        "2\x1b[201~"},
       false,
       {P(u"1\u00A02")}},
      {"a key's sequence in a paste is text, its Esc dropped",
       {"\x1b[200~\x1b[6~\x1b[B\x1b\x1b[201~"},
       false,
       {P(u"[6~[B")}},
      {"controls and other characters anywhere in the runs of a long paste",
       {"\x1b[200~0123456\x7f"
        "89abcde\x01ghijklm\xC2\xA0nopqrstuvwxyz\x1f"
        "ABCDEFGHIJKLMNOP~\x1b[201~"},
       false,
       {P(u"012345689abcdeghijklm\u00A0nopqrstuvwxyzABCDEFGHIJKLMNOP~")}},
      {"a character of two units in a paste",
       {"\x1b[200~a\xF0\x9F\x98\x80", "b\x1b[201~"},
       false,
       {P(u"a\U0001F600b")}},
      {"a paste and its markers split over reads",
       {"\x1b[20", "0~a", "\xE8\xAA", "\xAD\x1b", "[201", "~x"},
       false,
       {P(u"a読"), T('x')}},
      {"a paste waits for its end marker with no delay", {"\x1b[200~ab\x1b[20"}, true, {}},
      {"what comes after an unended paste is part of it", {"\x1b[200~a", "\r\x1b[6~"}, true, {}},
      {"an empty paste is nothing", {"\x1b[200~\x1b[201~x"}, false, {T('x')}},
      {"an end marker without a paste is no key", {"\x1b[201~x"}, false, {T('x')}},
  };
  for (const Case& c : cases) {
    // A new decoder for each case: the paste that one case leaves open would otherwise swallow the
    // input of the next.
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    for (const std::string& chunk : c.chunks) {
      decoder.Feed(chunk, events);
    }
    if (c.timeout) {
      decoder.Timeout(events);
      // This holds for the cases with an unended paste as well: after the delay an open paste does
      // not count as a pending sequence, although it has given no event.
      EXPECT_FALSE(decoder.Pending()) << c.name;
    }
    EXPECT_EQ(events, c.events) << c.name << ": got " << Show(events) << "want " << Show(c.events);
  }
}

// Parameters too large for any key or screen: each sequence gives nothing and what follows it
// decodes as usual. 4294967302 and 4294967306 are 6 and 10 once wrapped to 32 bits, so a
// parser that overflows would find PageDown or a click in them.
TEST(KeyDecoder, AbsurdParametersSaturateAndGiveNoKey) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> events;
  };
  // The x behind most sequences shows that decoding went on at the right byte. 4294967296 is 0
  // once wrapped, which would be a left click. Columns and rows count from 1, so a 0 would land at
  // -1 and is dropped, while 99999 is passed on as column 99998.
  const std::vector<Case> cases{
      {"tilde key", "\x1b[99999999999999~x", {T('x')}},
      {"tilde key that wraps to PageDown", "\x1b[4294967302~x", {T('x')}},
      {"arrow with an absurd modifier", "\x1b[1;99999999999Bx", {T('x')}},
      {"a thousand digits", "\x1b[" + std::string(1000, '9') + "~x", {T('x')}},
      {"mouse column", "\x1b[<0;99999999999;5Mx", {T('x')}},
      {"mouse column that wraps to 10", "\x1b[<0;4294967306;5Mx", {T('x')}},
      {"mouse row", "\x1b[<0;5;99999999999Mx", {T('x')}},
      {"mouse button", "\x1b[<4294967296;5;5Mx", {T('x')}},
      {"mouse at column 0, outside the screen", "\x1b[<0;0;5Mx", {T('x')}},
      {"mouse at row 0, outside the screen", "\x1b[<0;5;0mx", {T('x')}},
      {"large but not absurd: the front-end judges it against the screen",
       "\x1b[<0;99999;5M",
       {M(0, 99998, 4, true)}},
      {"then a key as usual", "\x1b[99999999999~\x1b[6~", {K(Key::PageDown)}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed(c.bytes, events);
    // The sequence must have been read to its final byte; one given up halfway could leave the
    // decoder waiting, or its remaining digits could turn up as text.
    EXPECT_FALSE(decoder.Pending()) << c.name;
    EXPECT_EQ(events, c.events) << c.name << ": got " << Show(events) << "want " << Show(c.events);
  }
}

// A paste is held until its end, but never more of it than a field can hold.
TEST(KeyDecoder, APasteKeepsNoMoreThanAFieldHolds) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b[200~", events);
  const std::string chunk(4096, '7');
  // Whole chunks are fed until at least twice the limit has gone in, so text keeps arriving long
  // after the paste is full.
  for (size_t fed = 0; fed < 2 * ui::kEditTextLimit; fed += chunk.size()) {
    decoder.Feed(chunk, events);
  }
  // The end marker must still be recognised when the paste is full, or no event would come at all.
  decoder.Feed("\x1b[201~", events);
  // The limit counts UTF-16 units, and the text is cut there instead of the whole paste being
  // dropped.
  EXPECT_EQ(events, std::vector<InputEvent>{P(std::u16string(ui::kEditTextLimit, u'7'))});
}

// At that limit a character of two units never goes in half: one unit short of it, a pair is
// left out and a character of one unit still goes in.
TEST(KeyDecoder, APasteAtTheLimitKeepsNoHalfPair) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  // This leaves room for a single unit.
  decoder.Feed("\x1b[200~" + std::string(ui::kEditTextLimit - 1, '7'), events);
  // The first pair needs two units and is left out, the 8 takes the last one, and the second pair
  // and the 9 find no room. The literal is split before each digit because the digit would
  // otherwise extend the hex escape.
  decoder.Feed(
      "\xF0\x9F\x98\x80"
      "8\xF0\x9F\x98\x80"
      "9\x1b[201~",
      events);
  EXPECT_EQ(events,
            std::vector<InputEvent>{P(std::u16string(ui::kEditTextLimit - 1, u'7') + u"8")});
}

TEST(KeyDecoder, PendingOnlyWhileASequenceIsOpen) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  // The open sequence gives no event yet; the final byte in the next call completes it as Up and
  // ends the waiting.
  decoder.Feed("\x1b[", events);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("A", events);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(events, std::vector<InputEvent>{K(Key::Up)});
}

}  // namespace
}  // namespace terminal_test
