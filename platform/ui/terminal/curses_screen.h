#pragma once
// The terminal itself: copies a grid to it through curses and gives it back as it was on every
// way out, a crash of the program and every other signal that ends it included. The only file
// that knows curses.

#include <memory>
#include <string>

#include "platform/ui/terminal/grid.h"

namespace terminal {

class CursesScreen {
 public:
  // Whether standard input and output are a terminal that curses can draw a full screen on
  // (a known type with cursor addressing); false with the reason in `error`.
  static bool Usable(std::string* error);
  // Takes over the terminal on standard input and output, which the caller has found Usable
  // (each check reads the terminal's description again); nullptr with the reason in `error`.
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
  // Gives the terminal back for a stop of the job, mouse reports included.
  void Suspend();
  // Takes it again once the job goes on, at its current size, and draws everything anew at the
  // next Show.
  void Resume();
  void Show(const Grid& grid);
  void Bell();

 private:
  CursesScreen() = default;
  void* screen_ = nullptr;
  ShownFrame shown_{0, 0};  // what curses was last handed
  bool mouse_ = false;
};

}  // namespace terminal
