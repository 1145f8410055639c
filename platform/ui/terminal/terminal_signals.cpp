#include "platform/ui/terminal/terminal_signals.h"

#include <signal.h>

#include <array>

#include "platform/kernel/kernel.h"

namespace terminal {
namespace {

struct Caught {
  int sig;
  bool TerminalSignals::Arrived::*flag;
};
constexpr std::array kCaught{
    Caught{SIGWINCH, &TerminalSignals::Arrived::resized},
    Caught{SIGTSTP, &TerminalSignals::Arrived::stopped},
    Caught{SIGCONT, &TerminalSignals::Arrived::continued},
};

sigset_t SetOf(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  return set;
}

}  // namespace

bool TerminalSignals::Open() {
  if (kernel::SignalDescriptor() < 0) {
    return false;
  }
  // Blocked, SIGWINCH and SIGCONT wait to be taken though their default is to be ignored. They
  // stay blocked at the end: a stop that comes then is not taken halfway through giving the
  // terminal back.
  sigset_t set;
  sigemptyset(&set);
  for (const Caught& caught : kCaught) {
    sigaddset(&set, caught.sig);
  }
  return sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
}

int TerminalSignals::fd() const { return kernel::SignalDescriptor(); }

bool TerminalSignals::Waiting() const {
  const kernel::TakenSignals taken = kernel::SignalsTaken();
  return taken.others || (taken.ending && !endingTaken_);
}

TerminalSignals::Arrived TerminalSignals::Take() {
  Arrived arrived;
  arrived.ending = !endingTaken_ && kernel::EndingRequested();
  endingTaken_ = endingTaken_ || arrived.ending;
  for (const Caught& caught : kCaught) {
    arrived.*caught.flag = kernel::TakeSignal(caught.sig);
  }
  return arrived;
}

void TerminalSignals::StopProcess() {
  // Raised while blocked, it waits; let through alone, its default action stops the process
  // until SIGCONT, which then waits to be taken as the other signals do.
  const sigset_t stop = SetOf(SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
}

}  // namespace terminal
