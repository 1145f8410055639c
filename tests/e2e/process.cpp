/*
 * Starts a program with pipes, or a descriptor of the caller's for standard output, as its
 * standard streams and talks to it with plain system calls. Spawn returns the parent's pipe ends
 * in a Child; text goes in through Write, answers come back through ReadLine or ReadAll, and Wait
 * closes the input, reaps the process and closes the rest. Output has to be read before Wait,
 * which drops whatever is still in the pipes.
 */
#include "tests/e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {
namespace {

void MakePipe(int fds[2]) {
  // Close-on-exec keeps these ends out of programs started later; a copy of a write end there
  // would keep the stream from ending. The dup2 calls in Spawn clear the flag for 0, 1 and 2.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
}

}  // namespace

Child Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int sharedOut) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) {
      merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
  for (const auto& [key, value] : env) {
    merged[key] = value;
  }
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : merged) {
    envStrings.push_back(key + "=" + value);
  }
  // The pointers lead into envStrings, which must not change from here on. Everything is built
  // before the fork, so the child has only system calls to make.
  std::vector<char*> envp;
  for (auto& s : envStrings) {
    envp.push_back(s.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) {
    argp.push_back(s.data());
  }
  argp.push_back(nullptr);

  int in[2], out[2] = {-1, -1}, err[2];
  MakePipe(in);
  if (sharedOut < 0) {
    MakePipe(out);
  }
  MakePipe(err);
  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(sharedOut >= 0 ? sharedOut : out[1], 1);
    dup2(err[1], 2);
    // No PATH search is done, so argv[0] must be a path; a failed start shows as exit status 127.
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // With the parent's copies of the child's ends left open, reading would never reach the end of
  // the stream.
  close(in[0]);
  if (sharedOut < 0) {
    close(out[1]);
  }
  close(err[1]);
  Child child;
  child.pid = pid;
  child.in = in[1];
  child.out = sharedOut < 0 ? out[0] : -1;
  child.err = err[0];
  return child;
}

void Write(Child& child, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(child.in, p, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void CloseInput(Child& child) {
  if (child.in >= 0) {
    close(child.in);
    child.in = -1;
  }
}

bool ReadLine(int fd, std::string& line) {
  line.clear();
  // One byte per read, so that nothing behind the line feed is taken from a later ReadLine,
  // ReadAll or HasData.
  char c;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      // A last line without a line feed still counts; the next call returns false.
      return !line.empty();
    }
    if (c == '\n') {
      return true;
    }
    line.push_back(c);
  }
}

std::string ReadAll(int fd) {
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

bool HasData(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

int Wait(Child& child) {
  CloseInput(child);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  for (int* fd : {&child.out, &child.err}) {
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "skv-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = pattern;  // mkdtemp creates it 0700
}

TempDir::~TempDir() {
  // The overload with an error code does not throw on a failed removal, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace e2e
