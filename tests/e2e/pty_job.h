#pragma once
// A program run as the foreground job of a new pseudo-terminal, as a shell with job control runs
// it: a stand-in shell leads the terminal's session and waits for the job, which has a process
// group of its own. So SIGTSTP really stops the job (a session leader's own group would be
// orphaned, and the kernel drops a stop there), and the test holds the terminal's other side.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace e2e {

struct PtyStart {
  std::vector<std::string> argv;           // argv[0] a path
  std::map<std::string, std::string> env;  // over the current environment
  std::vector<std::string> unset;          // left out of it
  termios modes{};                         // the terminal's line settings at the start
  winsize size{};                          // its size
  mode_t umask = 022;
  std::string errorFile;  // the job's standard error goes here
};

class PtyJob {
 public:
  explicit PtyJob(const PtyStart& start) {
    std::vector<std::string> envStrings = test_support::EnvironmentWith(start.env, start.unset);
    std::vector<char*> envp = test_support::Pointers(envStrings);
    std::vector<std::string> args = start.argv;
    std::vector<char*> argp = test_support::Pointers(args);
    termios modes = start.modes;
    winsize size = start.size;
    if (openpty(&master_, &slave_, nullptr, &modes, &size) != 0) {
      throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    const int err = open(start.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int report[2];
    if (err < 0 || pipe2(report, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("job set-up: ") + std::strerror(errno));
    }
    shell_ = fork();
    if (shell_ == 0) {
      close(report[0]);
      Shell(argp.data(), envp.data(), err, report[1], start.umask);
    }
    close(err);
    close(report[1]);
    report_ = report[0];
    fcntl(report_, F_SETFL, O_NONBLOCK);
    if (shell_ < 0 || !ReadReport(&pid_, 5000)) {
      throw std::runtime_error("the stand-in shell did not start the job");
    }
  }

  ~PtyJob() {
    if (!ended_) {
      kill(pid_, SIGKILL);
      WaitEnded(5000);
    }
    int status = 0;
    waitpid(shell_, &status, 0);
    close(report_);
    close(master_);
    close(slave_);
  }
  PtyJob(const PtyJob&) = delete;
  PtyJob& operator=(const PtyJob&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  bool ended() const { return ended_; }
  int status() const { return status_; }  // as waitpid gives it, once ended

  // Everything the job has written so far, into output().
  void Drain() {
    char buffer[8192];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        return;
      }
      output_.append(buffer, static_cast<size_t>(n));
    }
  }

  // Bytes as typed into the terminal, until they are all taken or the job has ended; false when
  // it took none for five seconds (a job that reads nothing fills the terminal's input queue).
  bool Send(std::string_view bytes) {
    return Until(5000, [&] {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      }
      return bytes.empty() || WaitEnded(0);
    });
  }

  // Whether the job has read everything typed within `ms`.
  bool WaitInputTaken(int ms) {
    return Until(ms, [&] {
      int waiting = 0;
      return ioctl(slave_, FIONREAD, &waiting) == 0 && waiting == 0;
    });
  }

  // Whether the job has ended within `ms`; status() then says how.
  bool WaitEnded(int ms) {
    if (!ended_ && Until(ms, [&] { return ReadReport(&status_, 0); })) {
      int64_t at = 0;
      ReadReport(&at, 1000);
      endedAt_ = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(at));
      ended_ = true;
    }
    return ended_;
  }
  std::chrono::steady_clock::time_point endedAt() const { return endedAt_; }

  // Whether the job is stopped (or has ended) within `ms`.
  bool WaitStopped(int ms) {
    return Until(ms, [&] { return State() == 'T' || WaitEnded(0); });
  }

  // Whether the terminal's line settings leave the normal line mode within `ms`: the job has
  // taken the terminal.
  bool WaitTaken(int ms) {
    return Until(ms, [&] { return (Modes().c_lflag & ICANON) == 0 || WaitEnded(0); });
  }

  void Signal(int sig) const { kill(pid_, sig); }

  // A new size, which the terminal announces to its foreground job with SIGWINCH itself.
  void Resize(unsigned short cols, unsigned short rows) const {
    winsize size{};
    size.ws_col = cols;
    size.ws_row = rows;
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Once the job has ended: what it wrote last, which the terminal may hand on a moment later.
  void Settle() {
    size_t before = 0;
    do {
      before = output_.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Drain();
    } while (output_.size() != before);
  }

  termios Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }

 private:
  // The stand-in shell: leads the terminal's session, starts the job in a group of its own in
  // the foreground, reports its process id, waits through its stops and reports its end.
  [[noreturn]] void Shell(char** argv, char** envp, int err, int report, mode_t mask) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      for (int i = 0; i < 5000 && tcgetpgrp(slave_) != getpid(); ++i) {
        usleep(1000);  // the shell hands the terminal over
      }
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      umask(mask);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int sig = 1; sig < NSIG; ++sig) {
        signal(sig, SIG_DFL);  // a test's ignored SIGPIPE is not the job's
      }
      execve(argv[0], argv, envp);
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(slave_, job);
    int status = 0;
    ssize_t ignored = write(report, &job, sizeof job);
    while (waitpid(job, &status, WUNTRACED) < 0 ? errno == EINTR : WIFSTOPPED(status)) {
    }
    // The moment of the end as the shell saw it, on the steady clock the test reads too.
    const int64_t ended = std::chrono::steady_clock::now().time_since_epoch().count();
    ignored = write(report, &status, sizeof status);
    ignored = write(report, &ended, sizeof ended);
    (void)ignored;
    _exit(0);
  }

  // One number from the shell within `ms`.
  template <typename Number>
  bool ReadReport(Number* value, int ms) {
    pollfd p{report_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) {
      return false;
    }
    return read(report_, value, sizeof *value) == static_cast<ssize_t>(sizeof *value);
  }

  // The job's state letter in /proc ('T' stopped); '?' once it is gone. Read with a plain read:
  // a process that goes meanwhile fails the read, which a stream would throw for.
  char State() const {
    const int fd = open(("/proc/" + std::to_string(pid_) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    char text[512];
    const ssize_t n = fd < 0 ? -1 : read(fd, text, sizeof text - 1);
    if (fd >= 0) {
      close(fd);
    }
    if (n <= 0) {
      return '?';
    }
    const std::string_view stat(text, static_cast<size_t>(n));
    const size_t end = stat.rfind(')');
    return end == std::string_view::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
  }

  // Polls `done` every few milliseconds, draining the job's output meanwhile, for up to `ms`.
  template <typename Done>
  bool Until(int ms, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      Drain();
      if (done()) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= end) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int report_ = -1;
  pid_t shell_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::chrono::steady_clock::time_point endedAt_;
  std::string output_;
};

}  // namespace e2e
