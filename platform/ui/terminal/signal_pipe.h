#pragma once
// Signals as flags, and one byte on a pipe to wake the front-end's poll beside its input.

#include <csignal>

namespace terminal {

class SignalPipe {
 public:
  // What came since the last Take. However many of one kind came, each is one flag, so that
  // none is lost to a full pipe.
  struct Arrived {
    bool resized = false;    // SIGWINCH
    bool stopped = false;    // SIGTSTP
    bool continued = false;  // SIGCONT
    bool ending = false;     // the end of the program asked for (kernel::EndingRequested), once
  };

  // Catches SIGWINCH, SIGTSTP and SIGCONT, and wakes for the signals that end the program,
  // which the process start catches; false when the pipe cannot be made.
  bool Open();
  ~SignalPipe();  // the default handling comes back
  int fd() const { return read_; }
  Arrived Take();
  // Stops the process as SIGTSTP would without the pipe; returns once it is continued.
  void StopProcess();

 private:
  int read_ = -1;
  int write_ = -1;
  bool endingTaken_ = false;
};

}  // namespace terminal
