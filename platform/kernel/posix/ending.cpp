#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>

#include "platform/kernel/kernel.h"
#include "platform/kernel/posix/signal_wait.h"

namespace kernel {
namespace {

// The real-time signals have no fixed numbers and are taken besides these.
constexpr std::array kEndingSignals{
    SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
    SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
};

// No handler runs: the signals wait, blocked, until a wait of the one thread reads them from the
// descriptor, so a signal that comes between a look and a wait makes the wait's poll return.
struct Taken {
  int fd = -1;
  bool ending = false;
  uint64_t others = 0;  // the other signals read and not yet passed on, bit sig - 1
};
static_assert(NSIG - 1 <= 64);

Taken& TheTaken() {
  static Taken taken;
  return taken;
}

bool IsEnding(int sig) {
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
    return true;
  }
  for (int ending : kEndingSignals) {
    if (ending == sig) {
      return true;
    }
  }
  return false;
}

// A look reads at most this many batches: a storm that keeps coming must not hold it.
constexpr int kReadsPerLook = 4;

// Reads what waits; each kind is one flag however many came. It stops at the first ending
// signal: the standard signals come out before the real-time ones, which are all ending, so the
// others that wait are read by then, and what stays queued is gone with the process.
void TakeWaiting() {
  Taken& taken = TheTaken();
  if (taken.fd < 0) {
    return;
  }
  std::array<signalfd_siginfo, 16> infos;
  for (int reads = 0; reads < kReadsPerLook && !taken.ending;) {
    const ssize_t n = read(taken.fd, infos.data(), sizeof infos);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    ++reads;
    if (n <= 0) {
      return;
    }
    for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(signalfd_siginfo); ++i) {
      const int sig = static_cast<int>(infos[i].ssi_signo);
      if (IsEnding(sig)) {
        taken.ending = true;
      } else if (sig > 0 && sig < NSIG) {
        taken.others |= uint64_t{1} << (sig - 1);
      }
    }
  }
}

}  // namespace

bool CatchEndingSignals() {
  Taken& taken = TheTaken();
  if (taken.fd >= 0) {
    return true;
  }
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : kEndingSignals) {
    sigaddset(&ending, sig);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    sigaddset(&ending, sig);
  }
  // The descriptor takes any signal while it is blocked, so that a loop which blocks one more
  // of its own finds it there too (TakeSignal).
  sigset_t all;
  sigfillset(&all);
  taken.fd = signalfd(-1, &all, SFD_NONBLOCK | SFD_CLOEXEC);
  if (taken.fd < 0) {
    return false;  // not blocked: unheard, a signal would end nothing
  }
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  return true;
}

bool EndingRequested() {
  if (!TheTaken().ending) {
    TakeWaiting();
  }
  return TheTaken().ending;
}

int SignalDescriptor() { return TheTaken().fd; }

bool TakeSignal(int sig) {
  const uint64_t bit = uint64_t{1} << (sig - 1);
  Taken& taken = TheTaken();
  const bool came = (taken.others & bit) != 0;
  taken.others &= ~bit;
  return came;
}

TakenSignals SignalsTaken() {
  const Taken& taken = TheTaken();
  return {.ending = taken.ending, .others = taken.others != 0};
}

namespace detail {

Woken WaitReadable(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::array<pollfd, 2> fds{};
  fds[0] = {TheTaken().fd, POLLIN, 0};
  fds[1] = {fd, POLLIN, 0};
  for (;;) {
    if (TheTaken().ending) {
      return Woken::kEnding;
    }
    int waitMs = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      waitMs = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    const int ready = poll(fds.data(), fds.size(), waitMs);
    if (ready == 0) {
      return Woken::kTimedOut;
    }
    if (ready < 0 && errno != EINTR) {
      return Woken::kReady;  // the caller's own call on `fd` then says what is wrong
    }
    if (ready > 0 && fds[1].revents != 0) {
      return Woken::kReady;
    }
    TakeWaiting();  // a signal that ends nothing goes on waiting, until the deadline
  }
}

}  // namespace detail
}  // namespace kernel
