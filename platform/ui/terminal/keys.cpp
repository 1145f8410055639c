#include "platform/ui/terminal/keys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/text/utf.h"
#include "platform/ui/ui.h"

namespace terminal {
namespace {

constexpr char kEsc = 0x1B;

struct TildeKey {
  int number;
  Key key;
};

// CSI n ~ (xterm, and the Linux console for F1..F5 through "[[").
constexpr std::array kTildeKeys{
    TildeKey{1, Key::Home}, TildeKey{2, Key::Insert}, TildeKey{3, Key::Delete},
    TildeKey{4, Key::End},  TildeKey{5, Key::PageUp}, TildeKey{6, Key::PageDown},
    TildeKey{7, Key::Home}, TildeKey{8, Key::End},    TildeKey{11, Key::F1},
    TildeKey{12, Key::F2},  TildeKey{13, Key::F3},    TildeKey{14, Key::F4},
    TildeKey{15, Key::F5},  TildeKey{17, Key::F6},    TildeKey{18, Key::F7},
    TildeKey{19, Key::F8},  TildeKey{20, Key::F9},    TildeKey{21, Key::F10},
    TildeKey{23, Key::F11}, TildeKey{24, Key::F12},
};

struct FinalKey {
  char final;
  Key key;
};

// CSI x and SS3 x.
constexpr std::array kFinalKeys{
    FinalKey{'A', Key::Up},   FinalKey{'B', Key::Down},    FinalKey{'C', Key::Right},
    FinalKey{'D', Key::Left}, FinalKey{'H', Key::Home},    FinalKey{'F', Key::End},
    FinalKey{'P', Key::F1},   FinalKey{'Q', Key::F2},      FinalKey{'R', Key::F3},
    FinalKey{'S', Key::F4},   FinalKey{'Z', Key::BackTab},
};

constexpr bool Unique() {
  for (size_t i = 0; i < kTildeKeys.size(); ++i) {
    for (size_t j = i + 1; j < kTildeKeys.size(); ++j) {
      if (kTildeKeys[i].number == kTildeKeys[j].number) {
        return false;
      }
    }
  }
  for (size_t i = 0; i < kFinalKeys.size(); ++i) {
    for (size_t j = i + 1; j < kFinalKeys.size(); ++j) {
      if (kFinalKeys[i].final == kFinalKeys[j].final) {
        return false;
      }
    }
  }
  return true;
}
static_assert(Unique());

constexpr std::array<std::string_view, 30> kKeyNames{
    "text", "tab", "backtab", "enter",  "backspace", "escape", "up",  "down", "left",  "right",
    "home", "end", "insert",  "delete", "pgup",      "pgdn",   "f1",  "f2",   "f3",    "f4",
    "f5",   "f6",  "f7",      "f8",     "f9",        "f10",    "f11", "f12",  "mouse", "paste",
};
static_assert(kKeyNames.size() == static_cast<size_t>(Key::Paste) + 1);

// The markers a terminal in bracketed-paste mode puts around a paste: CSI 200 ~ and CSI 201 ~.
constexpr int kPasteStart = 200;
constexpr std::string_view kPasteEnd = "\x1b[201~";
// No field holds more units than this, so a paste keeps no more: one that never ends costs no
// more memory than one that fills a field.
constexpr size_t kLongestPaste = ui::kEditTextLimit;

InputEvent Plain(Key key) { return InputEvent{key}; }

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// No key number or screen position comes near this; a parameter stops growing here, and a
// sequence with one this large means nothing.
constexpr int kAbsurdParam = 100000;

// Parses "n;m;..." into numbers; missing numbers are 0, each at most kAbsurdParam.
std::vector<int> Params(std::string_view text) {
  std::vector<int> params{0};
  for (char c : text) {
    if (c == ';') {
      params.push_back(0);
    } else if (c >= '0' && c <= '9') {
      params.back() = std::min(kAbsurdParam, params.back() * 10 + (c - '0'));
    }
  }
  return params;
}

bool Absurd(const std::vector<int>& params) {
  return std::find(params.begin(), params.end(), kAbsurdParam) != params.end();
}

// What one step of decoding found at the front of the bytes.
enum class Step : uint8_t {
  NeedMore,    // an unfinished sequence: nothing used yet
  Dropped,     // `used` bytes that mean nothing here
  Key,         // `used` bytes that make `event`
  PasteStart,  // `used` bytes of a paste's start marker
  Pasted,      // `used` bytes of a paste's text, taken
  PasteEnd,    // `used` bytes of its end marker
};

struct Decoded {
  Step step;
  size_t used = 0;
  InputEvent event{};
};

Decoded NeedMore() { return {Step::NeedMore}; }
Decoded Dropped(size_t used) { return {Step::Dropped, used}; }
Decoded Got(size_t used, InputEvent event) { return {Step::Key, used, std::move(event)}; }
Decoded Got(size_t used, Key key) { return Got(used, Plain(key)); }

// ESC O x: the keypad's and some terminals' cursor and function keys.
Decoded DecodeSs3(std::string_view p) {
  if (p.size() < 3) {
    return NeedMore();
  }
  for (const FinalKey& k : kFinalKeys) {
    if (k.final == p[2]) {
      return Got(3, k.key);
    }
  }
  return p[2] == 'M' ? Got(3, Key::Enter) : Dropped(3);
}

// The Linux console's F1..F5: ESC [ [ A..E.
Decoded DecodeConsoleFunctionKey(std::string_view p) {
  if (p.size() < 4) {
    return NeedMore();
  }
  if (p[3] >= 'A' && p[3] <= 'E') {
    return Got(4, static_cast<Key>(static_cast<int>(Key::F1) + (p[3] - 'A')));
  }
  return Dropped(4);
}

// An SGR mouse report, ESC [ < b ; x ; y M (press) or m (release).
Decoded DecodeMouse(const std::vector<int>& params, char last, size_t used) {
  // Cells count from 1; a report of cell 0 lies outside the screen.
  if (params.size() != 3 || params[1] <= 0 || params[2] <= 0 || (params[0] & 32) != 0) {
    return Dropped(used);  // motion reports are not clicks
  }
  InputEvent mouse{Key::Mouse};
  mouse.button = params[0] & ~0x1C;  // without the Shift, Alt and Ctrl bits
  mouse.x = params[1] - 1;
  mouse.y = params[2] - 1;
  mouse.pressed = last == 'M';
  return Got(used, mouse);
}

// CSI: parameters and intermediates up to a final byte; anything unknown is dropped whole.
Decoded DecodeCsi(std::string_view p) {
  if (p.size() > 2 && p[2] == '[') {
    return DecodeConsoleFunctionKey(p);
  }
  size_t end = 2;
  while (end < p.size() && !IsFinal(p[end])) {
    ++end;
  }
  if (end == p.size()) {
    return NeedMore();
  }
  std::string_view body = p.substr(2, end - 2);
  const char last = p[end];
  const size_t used = end + 1;
  const bool mouse = !body.empty() && body[0] == '<';
  const std::vector<int> params = Params(mouse ? body.substr(1) : body);
  if (Absurd(params)) {
    return Dropped(used);
  }
  if (mouse) {
    return last == 'M' || last == 'm' ? DecodeMouse(params, last, used) : Dropped(used);
  }
  if (last == '~') {
    if (params.size() == 1 && params[0] == kPasteStart) {
      return {Step::PasteStart, used};
    }
    for (const TildeKey& k : kTildeKeys) {
      if (k.number == params[0]) {
        return Got(used, k.key);
      }
    }
    return Dropped(used);
  }
  for (const FinalKey& k : kFinalKeys) {
    if (k.final == last) {
      return Got(used, k.key);
    }
  }
  return Dropped(used);
}

Decoded DecodeOne(std::string_view p, bool final);

// Esc alone is a key once no more bytes follow it; Esc and a key in one go is that key with Alt,
// which means nothing here (and never the Esc that closes the sheet).
Decoded DecodeEscape(std::string_view p, bool final) {
  if (p.size() == 1) {
    return final ? Got(1, Key::Escape) : NeedMore();
  }
  switch (p[1]) {
    case 'O':
      return DecodeSs3(p);
    case '[':
      return DecodeCsi(p);
    case kEsc:
      return Got(1, Key::Escape);
    default: {
      const Decoded alt = DecodeOne(p.substr(1), final);
      return alt.step == Step::NeedMore ? NeedMore() : Dropped(1 + alt.used);
    }
  }
}

// One UTF-8 character; a broken byte is dropped, and what follows is decoded afresh.
Decoded DecodeText(std::string_view p) {
  const auto byte = static_cast<unsigned char>(p[0]);
  if (byte < 0x80) {
    return Got(1, InputEvent{Key::Text, byte});  // most text, and nothing to decode
  }
  const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  for (size_t k = 1; k < std::min(p.size(), length); ++k) {
    if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) {
      return Dropped(1);  // a lead byte without its continuation
    }
  }
  if (p.size() < length) {
    return NeedMore();
  }
  const char32_t decoded = text::ToCodePoint(p.substr(0, length));
  if (decoded == 0xFFFD) {
    return Dropped(1);
  }
  return Got(length, InputEvent{Key::Text, decoded});
}

// C0, DEL and C1: in a paste they are dropped, as Esc, Tab and the line breaks are.
bool IsControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

constexpr uint64_t kEveryByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x80 * kEveryByte;

// Whether each of the eight bytes of `word` is printable ASCII: none has its high bit set, each
// sets it with 0x60 added and none with 1 added (no byte below 0x80 carries into the next).
constexpr bool AllPrintableAscii(uint64_t word) {
  return (word & kHighBits) == 0 && ((word + 0x60 * kEveryByte) & kHighBits) == kHighBits &&
         ((word + kEveryByte) & kHighBits) == 0;
}
static_assert(AllPrintableAscii(0x2020202020202020) && AllPrintableAscii(0x7E7E7E7E7E7E7E7E));
static_assert(!AllPrintableAscii(0x7E7E7E7E7E7E7E7F) && !AllPrintableAscii(0x2020201F20202020) &&
              !AllPrintableAscii(0xA020202020202020) && !AllPrintableAscii(0x2020202020201B20));

// How many bytes from `at` on are printable ASCII: eight at a time, as most of a paste is.
size_t PrintableRun(std::string_view bytes, size_t at) {
  uint64_t word = 0;
  while (bytes.size() - at >= sizeof word) {
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (!AllPrintableAscii(word)) {
      break;
    }
    at += sizeof word;
  }
  while (at < bytes.size() && IsPrintableAscii(bytes[at])) {
    ++at;
  }
  return at;
}

// Writes printable ASCII bytes out as UTF-16 units, eight at a time: each half of a word is
// spread to four units in place (the host is little-endian).
void Widen(std::string_view ascii, char16_t* out) {
  static_assert(std::endian::native == std::endian::little);
  size_t at = 0;
  for (uint64_t word = 0; ascii.size() - at >= sizeof word; at += sizeof word) {
    std::memcpy(&word, ascii.data() + at, sizeof word);
    for (size_t half = 0; half < 2; ++half) {
      uint64_t units = (word >> (32 * half)) & 0xFFFFFFFF;
      units = (units | (units << 16)) & 0x0000FFFF0000FFFF;
      units = (units | (units << 8)) & 0x00FF00FF00FF00FF;
      std::memcpy(out + at + 4 * half, &units, sizeof units);
    }
  }
  std::copy(ascii.begin() + static_cast<ptrdiff_t>(at), ascii.end(), out + at);
}

// Inside a paste: at an Esc, the end marker, which may come in pieces; else the text up to the
// next Esc goes into `paste` (as much as it keeps) in one pass, control characters and broken
// bytes left out. Runs of printable ASCII, most of any paste, go in whole.
Decoded DecodePasted(std::string_view p, std::u16string& paste) {
  if (p[0] == kEsc) {
    if (p.starts_with(kPasteEnd)) {
      return {Step::PasteEnd, kPasteEnd.size()};
    }
    return kPasteEnd.starts_with(p) ? NeedMore() : Dropped(1);
  }
  size_t at = 0;
  while (at < p.size() && p[at] != kEsc) {
    const size_t run = PrintableRun(p, at);
    const size_t kept = paste.size();
    paste.resize(std::max(kept, std::min(kept + run - at, kLongestPaste)));
    Widen(p.substr(at, paste.size() - kept), paste.data() + kept);
    at = run;
    if (at == p.size() || p[at] == kEsc) {
      break;
    }
    const Decoded text = DecodeText(p.substr(at));
    if (text.step == Step::NeedMore) {
      break;  // a character the next read finishes
    }
    const char32_t ch = text.step == Step::Key ? text.event.ch : 0;
    if (!IsControl(ch) && paste.size() + text::Utf16Length(ch) <= kLongestPaste) {
      text::AppendUtf16(paste, ch);
    }
    at += text.used;
  }
  return at == 0 ? NeedMore() : Decoded{Step::Pasted, at};
}

Decoded DecodeOne(std::string_view p, bool final) {
  const auto byte = static_cast<unsigned char>(p[0]);
  switch (byte) {
    case kEsc:
      return DecodeEscape(p, final);
    case '\r':
      // CR LF from a terminal in line mode is one Enter.
      return Got(p.size() > 1 && p[1] == '\n' ? 2 : 1, Key::Enter);
    case '\n':
      return Got(1, Key::Enter);
    case '\t':
      return Got(1, Key::Tab);
    case 0x7F:
    case 0x08:
      return Got(1, Key::Backspace);
    default:
      // Other control characters mean nothing here.
      return byte < 0x20 ? Dropped(1) : DecodeText(p);
  }
}

}  // namespace

std::string Describe(const InputEvent& event) {
  std::string name(kKeyNames[static_cast<size_t>(event.key)]);
  if (event.key == Key::Text) {
    return name + " '" + text::ToUtf8(std::u32string_view(&event.ch, 1)) + "'";
  }
  if (event.key == Key::Paste) {
    return name + " '" + text::ToUtf8(event.text) + "'";
  }
  if (event.key == Key::Mouse) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %d at %d,%d %s", event.button, event.x, event.y,
                  event.pressed ? "press" : "release");
    return name + buffer;
  }
  return name;
}

void KeyDecoder::Decode(bool final, std::vector<InputEvent>& out) {
  // Read from a position and cut once: a paste's thousands of characters cost a pass, not one
  // move of the rest for each.
  std::string_view rest = pending_;
  while (!rest.empty()) {
    Decoded d = pasting_ ? DecodePasted(rest, paste_) : DecodeOne(rest, final);
    if (d.step == Step::NeedMore) {
      break;
    }
    rest.remove_prefix(d.used);
    switch (d.step) {
      case Step::Key:
        out.push_back(std::move(d.event));
        break;
      case Step::PasteStart:
        pasting_ = true;
        break;
      case Step::PasteEnd:
        pasting_ = false;
        if (!paste_.empty()) {
          InputEvent paste{Key::Paste};
          paste.text = std::move(paste_);
          out.push_back(std::move(paste));
          paste_.clear();
        }
        break;
      case Step::NeedMore:
      case Step::Dropped:
      case Step::Pasted:
        break;
    }
  }
  pending_.erase(0, pending_.size() - rest.size());
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  Decode(false, out);
}

void KeyDecoder::Timeout(std::vector<InputEvent>& out) {
  if (pasting_) {
    return;
  }
  Decode(true, out);
  pending_.clear();  // no more is coming: the unfinished rest is given up
}

}  // namespace terminal
