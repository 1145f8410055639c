#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/kernel/kernel.h"

namespace kernel {
namespace {

// The real-time signals have no fixed numbers and are caught besides these.
constexpr std::array kEndingSignals{
    SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
    SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
};

// Reached from the handler: only what it may touch.
volatile std::sig_atomic_t requested = 0;
std::atomic<void (*)()> waker{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);

void OnEndingSignal(int /*sig*/) {
  const int saved = errno;
  requested = 1;
  if (void (*wake)() = waker.load()) {
    wake();
  }
  errno = saved;
}

}  // namespace

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait the signal breaks off looks at the request
  for (int sig : kEndingSignals) {
    sigaction(sig, &action, nullptr);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    sigaction(sig, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

bool EndingRequested() { return requested != 0; }

void WakeOnEnding(void (*wake)()) { waker.store(wake); }

}  // namespace kernel
