#include "tests/platform/kernel/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#ifndef KERNEL_TEST_HELPER
#error "KERNEL_TEST_HELPER must name the helper executable"
#endif

extern char** environ;

namespace kernel_test {

namespace {

constexpr int answerGuardMs = 30000;

void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/skv-kernel-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Answers::Answers() {
  int fds[2];
  MakePipe(fds);
  read_ = fds[0];
  write_ = fds[1];
}

Answers::~Answers() {
  close(read_);
  close(write_);
}

std::string Answers::Next() {
  for (;;) {
    if (auto newline = buffered_.find('\n'); newline != std::string::npos) {
      std::string line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      return line;
    }
    pollfd ready{read_, POLLIN, 0};
    int n = poll(&ready, 1, answerGuardMs);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return "<no answer>";
    }
    char chunk[256];
    ssize_t got = read(read_, chunk, sizeof chunk);
    if (got <= 0) {
      return "<no answer>";
    }
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
}

void Answers::Note(const std::string& line) {
  std::string text = line + "\n";
  if (write(write_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the answer pipe");
  }
}

HelperProcess::HelperProcess(const std::string& folder, const std::string& tag,
                             const Answers& answers) {
  // A helper that died must fail the test, not end it.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  MakePipe(fds);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, answers.writeFd(), STDOUT_FILENO);
  std::string program = KERNEL_TEST_HELPER;
  char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(tag.c_str()),
                  nullptr};
  int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  commands_ = fds[1];
  if (failed != 0) {
    close(commands_);
    throw std::runtime_error("cannot start " + program);
  }
}

HelperProcess::~HelperProcess() {
  close(commands_);
  Kill();
}

void HelperProcess::Send(const std::string& command) {
  std::string line = command + "\n";
  if (write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("cannot send to the helper");
  }
}

void HelperProcess::Kill() {
  if (pid_ <= 0) {
    return;
  }
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace kernel_test
