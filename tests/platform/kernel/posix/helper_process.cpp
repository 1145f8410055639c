// The helpers as forked processes, answering on a pipe.
#include "tests/platform/kernel/helper_process.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/child_process.h"

#ifndef KERNEL_TEST_HELPER
#error "KERNEL_TEST_HELPER must name the helper executable"
#endif

namespace kernel_test {

// This process keeps the write end open as well, so the death of a helper does not show as end of
// file; a reader learns of it only by its timeout.
Answers::Answers() {
  int fds[2];
  test_support::MakePipe(fds);
  read_ = fds[0];
  write_ = fds[1];
}

Answers::~Answers() {
  close(static_cast<int>(read_));
  close(static_cast<int>(write_));
}

// Appends what one read yields, up to 256 bytes, which may be part of a line or several lines.
// False means that the time ran out or the read failed.
bool Answers::ReadSome(int timeoutMs) {
  const int fd = static_cast<int>(read_);
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    int n = poll(&ready, 1, timeoutMs);
    // A signal starts the wait again with the full timeout, so the whole wait can be longer than
    // timeoutMs.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

void Answers::Note(const std::string& line) {
  std::string text = line + "\n";
  // Line and newline go out in one write, so that short lines from several writers on the pipe do
  // not mix.
  if (write(static_cast<int>(write_), text.data(), text.size()) !=
      static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the answer pipe");
  }
}

struct HelperProcess::Process {
  test_support::Child child;
};

HelperProcess::HelperProcess(const std::string& folder, const std::string& tag,
                             const Answers& answers)
    : process_(std::make_unique<Process>()) {
  // A helper that died must fail the test, not end it.
  signal(SIGPIPE, SIG_IGN);
  // Output goes to the write end of the Answers passed in, so several helpers can share one pipe.
  process_->child =
      test_support::Spawn({KERNEL_TEST_HELPER, folder, tag}, {},
                          {.out = static_cast<int>(answers.writeEnd()), .err = STDERR_FILENO});
}

// Also runs after a test has called Kill itself, so the same child can be killed twice.
HelperProcess::~HelperProcess() { Kill(); }

void HelperProcess::Send(const std::string& command) {
  test_support::Write(process_->child, command + "\n");
}

void HelperProcess::Kill() { test_support::Kill(process_->child); }

int HelperProcess::pid() const { return process_->child.pid; }

}  // namespace kernel_test
