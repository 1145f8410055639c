#pragma once
// Signals as bytes on a pipe, so that the front-end's poll sees them beside its input.

#include <csignal>
#include <vector>

namespace terminal {

class SignalPipe {
 public:
  // Catches SIGWINCH, SIGTSTP, SIGCONT and the signals that end the program cleanly (SIGINT,
  // SIGTERM, SIGHUP, SIGQUIT); false when the pipe cannot be made.
  bool Open();
  ~SignalPipe();  // the default handling comes back
  int fd() const { return read_; }
  // The signals that arrived since the last call, in order.
  std::vector<int> Take();
  // Stops the process as SIGTSTP would without the pipe; returns once it is continued.
  void StopProcess();

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace terminal
