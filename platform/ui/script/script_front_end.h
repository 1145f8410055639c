#pragma once
// The line-protocol front-end: one command per input line, what the screen shows on the output,
// script errors on the error stream. At the end of input it closes what is open, top down.

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>

#include "platform/ui/ui.h"

namespace script {

class ScriptIo;  // script_io.h

class ScriptFrontEnd : public ui::FrontEnd {
 public:
  // Over C streams: the program's standard input, output and error. When `stopRequested` says
  // so (a signal that ends the program has come), the next wait ends the program through the
  // runtime's quit; a read of `in` waits beside `stopDescriptor`, which is readable whenever
  // `stopRequested` is to be asked again.
  ScriptFrontEnd(std::FILE* in, std::FILE* out, std::FILE* err,
                 std::function<bool()> stopRequested = {}, int stopDescriptor = -1);
  // Over C++ streams; defined apart, so that a program that uses only the C streams links
  // none of the C++ streams and their locale.
  ScriptFrontEnd(std::istream& in, std::ostream& out, std::ostream& err);
  ~ScriptFrontEnd() override;

  bool WaitForInput(ui::Runtime& runtime) override;
  void MessageBoxOpened(ui::Runtime& runtime, ui::Hwnd box) override;

 private:
  bool Stopped() const { return stopRequested_ && stopRequested_(); }
  // One step of closing at the end of input; false when nothing is left to close.
  bool CloseTop(ui::Runtime& runtime);

  std::function<bool()> stopRequested_;
  std::unique_ptr<ScriptIo> io_;
  int lineNumber_ = 0;
  bool inputEnded_ = false;
  ui::Hwnd lastCloseTarget_ = ui::kNoWindow;
  int closeAttempts_ = 0;
};

}  // namespace script
