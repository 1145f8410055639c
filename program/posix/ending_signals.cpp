#include "program/ending_signals.h"

#include <csignal>
#include <initializer_list>

namespace program {
namespace {

volatile std::sig_atomic_t arrived = 0;

void OnEndingSignal(int /*sig*/) { arrived = 1; }

}  // namespace

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read that waits for the next line is broken off
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(sig, &action, nullptr);
  }
}

bool EndingSignalArrived() { return arrived != 0; }

}  // namespace program
