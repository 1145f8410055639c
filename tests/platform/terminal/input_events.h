#pragma once
// The decoded input the terminal front-end's tests feed it.
#include <string>
#include <utility>

#include "platform/ui/terminal/keys.h"

namespace terminal_test {

inline terminal::InputEvent Press(terminal::Key key) { return terminal::InputEvent{key}; }
inline terminal::InputEvent Typed(char32_t ch) {
  return terminal::InputEvent{terminal::Key::Text, ch};
}
// The text of a bracketed paste, as the decoder gives it.
inline terminal::InputEvent Pasted(std::u16string text) {
  terminal::InputEvent e{terminal::Key::Paste};
  e.text = std::move(text);
  return e;
}
// A left-button press at the cell (x, y).
inline terminal::InputEvent ClickAt(int x, int y) {
  terminal::InputEvent e{terminal::Key::Mouse};
  e.x = x;
  e.y = y;
  e.pressed = true;
  return e;
}

}  // namespace terminal_test
