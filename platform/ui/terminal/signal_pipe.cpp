#include "platform/ui/terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "platform/kernel/kernel.h"

namespace terminal {
namespace {

struct Caught {
  int sig;
  bool SignalPipe::Arrived::*flag;
};
constexpr std::array kCaught{
    Caught{SIGWINCH, &SignalPipe::Arrived::resized},
    Caught{SIGTSTP, &SignalPipe::Arrived::stopped},
    Caught{SIGCONT, &SignalPipe::Arrived::continued},
};

// A handler can reach nothing but statics: whether each of kCaught came, by its place there;
// whether a byte waits in the pipe; the write end of the one open pipe.
std::array<std::atomic<bool>, kCaught.size()>& Pending() {
  static std::array<std::atomic<bool>, kCaught.size()> pending{};
  return pending;
}
static_assert(std::atomic<bool>::is_always_lock_free);

std::atomic<bool>& ByteWaiting() {
  static std::atomic<bool> waiting{false};
  return waiting;
}

// A handler can reach nothing but a static: the write end of the one open pipe.
std::atomic<int>& WriteEnd() {
  static std::atomic<int> fd{-1};
  return fd;
}

// One byte wakes the poll however many signals come before it is read.
void Wake() {
  if (ByteWaiting().exchange(true)) {
    return;
  }
  const int fd = WriteEnd().load();
  if (fd >= 0) {
    const unsigned char byte = 1;
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
  }
}

void OnSignal(int sig) {
  const int saved = errno;
  for (size_t i = 0; i < kCaught.size(); ++i) {
    if (kCaught[i].sig == sig) {
      Pending()[i].store(true);
    }
  }
  Wake();
  errno = saved;
}

void Catch(int sig) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

}  // namespace

bool SignalPipe::Open() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    return false;
  }
  read_ = fds[0];
  write_ = fds[1];
  WriteEnd().store(write_);
  for (const Caught& caught : kCaught) {
    Catch(caught.sig);
  }
  kernel::WakeOnEnding(Wake);
  if (kernel::EndingRequested()) {
    Wake();  // it came before there was a pipe to wake
  }
  return true;
}

SignalPipe::~SignalPipe() {
  if (read_ < 0) {
    return;
  }
  for (const Caught& caught : kCaught) {
    signal(caught.sig, SIG_DFL);
  }
  kernel::WakeOnEnding(nullptr);
  WriteEnd().store(-1);
  close(read_);
  close(write_);
}

SignalPipe::Arrived SignalPipe::Take() {
  std::array<unsigned char, 64> buffer;
  while (read(read_, buffer.data(), buffer.size()) > 0) {
  }
  // Only once the pipe is empty: a signal from here on writes a byte again, and one that came
  // before is in the flags read below.
  ByteWaiting().store(false);
  Arrived arrived;
  for (size_t i = 0; i < kCaught.size(); ++i) {
    arrived.*kCaught[i].flag = Pending()[i].exchange(false);
  }
  arrived.ending = !endingTaken_ && kernel::EndingRequested();
  endingTaken_ = endingTaken_ || arrived.ending;
  return arrived;
}

void SignalPipe::StopProcess() {
  signal(SIGTSTP, SIG_DFL);
  // With the default action back, this stops the process; the handler returns after it is
  // continued.
  raise(SIGTSTP);
  Catch(SIGTSTP);
}

}  // namespace terminal
