/*
 * Turns signals into bytes on a pipe, so that ordinary code can act on them outside the handler.
 * Open publishes the write end and installs the handler, which writes each signal's number; Take
 * later drains those numbers.
 */
#include "platform/ui/terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace terminal {
namespace {

constexpr std::array kCaught{SIGWINCH, SIGTSTP, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A handler can reach nothing but a static: the write end of the one open pipe.
std::atomic<int>& WriteEnd() {
  static std::atomic<int> fd{-1};
  return fd;
}

void OnSignal(int sig) {
  // The interrupted code may be about to read errno, which write can change.
  int saved = errno;
  int fd = WriteEnd().load();
  if (fd >= 0) {
    auto byte = static_cast<unsigned char>(sig);
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
  }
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
  // Non-blocking, so a full pipe drops the byte instead of hanging the handler, and Take stops
  // once the pipe is empty.
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    return false;
  }
  read_ = fds[0];
  write_ = fds[1];
  WriteEnd().store(write_);
  for (int sig : kCaught) {
    Catch(sig);
  }
  return true;
}

SignalPipe::~SignalPipe() {
  if (read_ < 0) {
    return;
  }
  // Handlers go first, so none writes to a closed descriptor.
  for (int sig : kCaught) {
    signal(sig, SIG_DFL);
  }
  WriteEnd().store(-1);
  close(read_);
  close(write_);
}

std::vector<int> SignalPipe::Take() {
  std::vector<int> signals;
  std::array<unsigned char, 64> buffer;
  while (true) {
    ssize_t n = read(read_, buffer.data(), buffer.size());
    if (n <= 0) {
      break;
    }
    signals.insert(signals.end(), buffer.begin(), buffer.begin() + n);
  }
  return signals;
}

void SignalPipe::StopProcess() {
  signal(SIGTSTP, SIG_DFL);
  // With the default action back, this stops the process; the handler returns after it is
  // continued.
  raise(SIGTSTP);
  Catch(SIGTSTP);
}

}  // namespace terminal
