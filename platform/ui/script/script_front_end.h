#pragma once
// The line-protocol front-end: one command per input line, what the screen shows on the output,
// script errors on the error stream. At the end of input it closes what is open, top down.

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace script {

class ScriptFrontEnd : public ui::FrontEnd {
 public:
  ScriptFrontEnd(std::istream& in, std::ostream& out, std::ostream& err);

  bool WaitForInput(ui::Runtime& runtime) override;
  void MessageBoxOpened(ui::Runtime& runtime, ui::Hwnd box) override;

 private:
  enum class Outcome { Delivered, Printed };
  struct Failure {
    std::string reason;
  };

  // Runs one command line; a Failure says why it does not fit.
  std::optional<Failure> Execute(ui::Runtime& runtime, std::string_view line, Outcome& outcome);
  void Show(ui::Runtime& runtime, ui::Hwnd window);
  // One step of closing at the end of input; false when nothing is left to close.
  bool CloseTop(ui::Runtime& runtime);

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  int lineNumber_ = 0;
  bool inputEnded_ = false;
  ui::Hwnd lastCloseTarget_ = ui::kNoWindow;
  int closeAttempts_ = 0;
};

}  // namespace script
