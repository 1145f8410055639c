/*
 * Starts helper processes and gathers what they report, for tests that need a second process. A
 * test sends command lines to a helper's stdin; the helper writes its answers into the pipe of an
 * Answers object, and Next returns them line by line in the order they were written. The Answers
 * object has to exist before the helpers, which take its write end as their stdout.
 */
#include "tests/platform/kernel/helper_process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#ifndef KERNEL_TEST_HELPER
#error "KERNEL_TEST_HELPER must name the helper executable"
#endif

namespace kernel_test {

namespace {

// Milliseconds for one poll, so a line that arrives in pieces starts the guard afresh.
constexpr int answerGuardMs = 30000;

}  // namespace

kernel::ObjectFolder OpenFolder(const TempFolder& temp) {
  std::string error;
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(temp.path(), &error);
  if (!folder.has_value()) {
    throw std::runtime_error("cannot open the object folder: " + error);
  }
  return *folder;
}

std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  // A folder that cannot be opened gives an empty list, just as an empty one does.
  while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") {
      names.emplace_back(entry->d_name);
    }
  }
  if (dir != nullptr) {
    closedir(dir);
  }
  return names;
}

Answers::Answers() {
  int fds[2];
  test_support::MakePipe(fds);
  read_ = fds[0];
  write_ = fds[1];
}

Answers::~Answers() {
  close(read_);
  close(write_);
}

std::string Answers::Next() {
  for (;;) {
    // One read can bring several lines: if "A" and "B" arrive together, this call returns "A" and
    // the following one finds "B" here without polling.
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
    // This object keeps the write end open itself, so a helper's death brings no end of file and
    // shows up as a timeout.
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
  child_ = test_support::Spawn({KERNEL_TEST_HELPER, folder, tag}, {},
                               {.out = answers.writeFd(), .err = STDERR_FILENO});
}

HelperProcess::~HelperProcess() { Kill(); }

void HelperProcess::Send(const std::string& command) {
  test_support::Write(child_, command + "\n");
}

void HelperProcess::Kill() { test_support::Kill(child_); }

}  // namespace kernel_test
