#pragma once
// Turns the bytes a terminal sends into key and mouse events. Pure: no terminal, no clock; the
// caller decides when a lone Esc has waited long enough and calls Timeout.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

enum class Key : uint8_t {
  Text,  // a printable character in `ch`
  Tab,
  BackTab,
  Enter,
  Backspace,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Mouse,  // `x`, `y` (0-based cells), `button`, `pressed`
  Paste,  // a bracketed paste in `text`, in UTF-16 as a field holds it, its controls left out
};

struct InputEvent {
  Key key = Key::Text;
  char32_t ch = 0;
  int x = 0;
  int y = 0;
  int button = 0;  // 0 left, 1 middle, 2 right, 64/65 wheel
  bool pressed = false;
  std::u16string text{};
  bool operator==(const InputEvent&) const = default;
};

std::string Describe(const InputEvent& event);

// A bracketed paste (mode 2004) is one Paste event once its end marker has come, however many
// reads it takes; no byte between its markers is a key.
class KeyDecoder {
 public:
  // Decodes what it can of `bytes`; an unfinished sequence waits for more.
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // No byte came for the caller's Esc delay: a waiting Esc is a key of its own, and a waiting
  // sequence is given up. A paste has no such delay: it waits for its end marker.
  void Timeout(std::vector<InputEvent>& out);
  // True while bytes wait for the rest of a key's sequence, which the Esc delay ends.
  bool Pending() const { return !pasting_ && !pending_.empty(); }

 private:
  void Decode(bool final, std::vector<InputEvent>& out);

  std::string pending_;  // bytes not decoded yet
  bool pasting_ = false;
  std::u16string paste_;  // the paste's text so far
};

}  // namespace terminal
