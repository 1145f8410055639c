#pragma once
// The terminal itself: copies a grid to it through curses and gives it back as it was on every
// way out, a crash of the program included. The only file that knows curses.

#include <memory>
#include <string>

#include "platform/ui/terminal/grid.h"

namespace terminal {

class CursesScreen {
 public:
  // Takes over the terminal on standard input and output; nullptr with the reason in `error`.
  static std::unique_ptr<CursesScreen> Open(std::string* error);
  ~CursesScreen();  // gives the terminal back
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  int width() const;
  int height() const;
  // Takes the terminal's size anew, after it changed.
  void Resize();
  // Draws everything again at the next Show, whatever the terminal now holds.
  void Repaint();
  void Show(const Grid& grid);
  void Bell();

 private:
  CursesScreen() = default;
  void* screen_ = nullptr;
  bool mouse_ = false;
};

}  // namespace terminal
