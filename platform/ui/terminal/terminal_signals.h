#pragma once
// The terminal's signals as flags, taken from the kernel's signal descriptor beside the signals
// that end the program, so that the front-end's poll wakes for them beside its input.

namespace terminal {

class TerminalSignals {
 public:
  // What came since the last Take. However many of one kind came, each is one flag.
  struct Arrived {
    bool resized = false;    // SIGWINCH
    bool stopped = false;    // SIGTSTP
    bool continued = false;  // SIGCONT
    bool ending = false;     // the end of the program asked for (kernel::EndingRequested), once
  };

  // Blocks SIGWINCH, SIGTSTP and SIGCONT, so that the descriptor takes them, until the process
  // ends; false when there is no descriptor (kernel::CatchEndingSignals has not made one).
  bool Open();
  int fd() const;
  // Whether something came that a wait elsewhere took already: the descriptor shows it no more.
  bool Waiting() const;
  Arrived Take();
  // Stops the process as SIGTSTP does by default; returns once it is continued.
  void StopProcess();

 private:
  bool endingTaken_ = false;
};

}  // namespace terminal
