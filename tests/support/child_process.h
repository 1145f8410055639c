#pragma once
// Other programs started as real processes, with their standard streams as pipes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

struct Child {
  pid_t pid = -1;
  int in = -1;   // write end of the child's standard input; -1 once closed
  int out = -1;  // read end of its standard output; -1 when it went elsewhere
  int err = -1;  // read end of its standard error; -1 when it went elsewhere
};

// Where the child's output goes instead of a new pipe: a descriptor >= 0 (shared with others,
// or this process's own stderr to keep a helper's complaints in the test log).
struct Streams {
  int out = -1;
  int err = -1;
};

inline void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
}

// Closes `fd` unless it is -1 already, and makes it -1.
inline void CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

// The current environment without the variables `unset` names and with `env` over it, as
// NAME=VALUE strings.
inline std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env,
                                                const std::vector<std::string>& unset = {}) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (const auto eq = entry.find('='); eq != std::string::npos) {
      merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
  for (const std::string& name : unset) {
    merged.erase(name);
  }
  for (const auto& [key, value] : env) {
    merged[key] = value;
  }
  std::vector<std::string> strings;
  for (const auto& [key, value] : merged) {
    strings.push_back(key + "=" + value);
  }
  return strings;
}

// The strings as an exec call takes them, ended by a null pointer.
inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `argv` (argv[0] a path) with the current environment plus `env` (a value overrides).
inline Child Spawn(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env = {}, Streams shared = {}) {
  std::vector<std::string> envStrings = EnvironmentWith(env);
  std::vector<char*> envp = Pointers(envStrings);
  std::vector<std::string> args = argv;
  std::vector<char*> argp = Pointers(args);

  int in[2];
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  MakePipe(in);
  if (shared.out < 0) {
    MakePipe(out);
  }
  if (shared.err < 0) {
    MakePipe(err);
  }
  const pid_t pid = fork();
  if (pid < 0) {
    const int failure = errno;
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      CloseFd(fd);
    }
    throw std::runtime_error(std::string("fork: ") + std::strerror(failure));
  }
  if (pid == 0) {
    // Started as a shell starts a program: the test's own ignored SIGPIPE is not passed on.
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], STDIN_FILENO);
    dup2(shared.out >= 0 ? shared.out : out[1], STDOUT_FILENO);
    dup2(shared.err >= 0 ? shared.err : err[1], STDERR_FILENO);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  CloseFd(out[1]);
  CloseFd(err[1]);
  return Child{pid, in[1], out[0], err[0]};
}

inline void Write(Child& child, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(child.in, p, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EPIPE) {
        return;  // the child ended before it read all of its input, as a program may
      }
      throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

inline void CloseInput(Child& child) { CloseFd(child.in); }

// One line from `fd` without its line feed; false at the end of the stream.
inline bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return !line.empty();
    }
    if (c == '\n') {
      return true;
    }
    line.push_back(c);
  }
}

// Everything up to the end of the stream.
inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return text;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
}

// True when `fd` has data (or its end) to read right now.
inline bool HasData(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// Waits for the child and closes its pipes; the exit status, or -1 when it did not exit.
inline int Wait(Child& child) {
  CloseInput(child);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0) {
    if (errno != EINTR) {
      status = -1;
      break;
    }
  }
  CloseFd(child.out);
  CloseFd(child.err);
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SIGKILL, then reaped as by Wait.
inline void Kill(Child& child) {
  if (child.pid <= 0) {
    return;
  }
  kill(child.pid, SIGKILL);
  Wait(child);
  child.pid = -1;
}

struct Finished {
  int status;  // as from Wait
  std::string out;
  std::string err;
};

// Closes the child's input, reads both of its output pipes to their ends (together, so that a
// child filling one cannot stall on it) and waits for it.
inline Finished Finish(Child& child) {
  CloseInput(child);
  Finished done{-1, "", ""};
  struct Source {
    int fd;
    std::string* text;
  };
  std::vector<Source> open;
  for (Source s : {Source{child.out, &done.out}, Source{child.err, &done.err}}) {
    if (s.fd >= 0) {
      open.push_back(s);
    }
  }
  while (!open.empty()) {
    std::vector<pollfd> ready;
    for (const Source& s : open) {
      ready.push_back(pollfd{s.fd, POLLIN, 0});
    }
    if (poll(ready.data(), ready.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    for (size_t i = ready.size(); i-- > 0;) {
      if (ready[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(open[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      open[i].text->append(buffer, static_cast<size_t>(n));
    }
  }
  done.status = Wait(child);
  return done;
}

// A forked copy of this process that runs `work` and then waits until the object goes (or End),
// so that what it did stays another running process's meanwhile.
class WaitingChild {
 public:
  explicit WaitingChild(const std::function<bool()>& work) {
    int ready[2];
    MakePipe(hold_);
    MakePipe(ready);
    pid_ = fork();
    if (pid_ == 0) {
      close(hold_[1]);
      close(ready[0]);
      const char done = work() ? 'y' : 'n';
      char go = 0;
      _exit(write(ready[1], &done, 1) == 1 && read(hold_[0], &go, 1) >= 0 ? 0 : 1);
    }
    close(hold_[0]);
    close(ready[1]);
    char done = 0;
    worked_ = pid_ > 0 && read(ready[0], &done, 1) == 1 && done == 'y';
    close(ready[0]);
  }
  ~WaitingChild() { End(); }
  WaitingChild(const WaitingChild&) = delete;
  WaitingChild& operator=(const WaitingChild&) = delete;

  pid_t pid() const { return pid_; }
  bool worked() const { return worked_; }
  // Lets the child end and reaps it.
  void End() {
    if (hold_[1] < 0) {
      return;
    }
    CloseFd(hold_[1]);
    if (pid_ > 0) {
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  int hold_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool worked_ = false;
};

}  // namespace test_support
