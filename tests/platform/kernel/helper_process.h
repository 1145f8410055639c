#pragma once
// Processes and folders for the kernel tests. Processes and pipes are the backend's
// (posix/helper_process.cpp, win32/helper_process.cpp); the rest is written once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "tests/support/files.h"

namespace kernel_test {

// A fresh private folder for one test's objects.
class TempFolder : public test_support::TempFolder {
 public:
  TempFolder() : test_support::TempFolder("skv-kernel") {}
};

// The object folder in `temp`; a folder that does not open fails the test.
kernel::ObjectFolder OpenFolder(const TempFolder& temp);

// The names in the folder at `path`, without "." and "..".
std::vector<std::string> Entries(const std::string& path);

// The pipe the helpers answer on. Several helpers may share one, and the test can write its
// own lines into it, so that reading it back gives the order in which things happened.
class Answers {
 public:
  Answers();
  ~Answers();
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;
  // The next line without its line end; "<no answer>" when none comes within a generous guard
  // that only keeps a broken build from hanging.
  std::string Next();
  void Note(const std::string& line);
  // The pipe's write end, a descriptor or a handle, that helpers answer on.
  intptr_t writeEnd() const { return write_; }

 private:
  // Appends what the pipe holds, waiting up to `timeoutMs` for something; false when nothing
  // came or the pipe is broken.
  bool ReadSome(int timeoutMs);

  intptr_t read_ = -1;
  intptr_t write_ = -1;
  std::string buffered_;
};

// The helper executable running against the objects in `folder`; answers are tagged `tag`.
class HelperProcess {
 public:
  HelperProcess(const std::string& folder, const std::string& tag, const Answers& answers);
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  void Send(const std::string& command);
  // Killed at once, as by SIGKILL, and reaped before returning.
  void Kill();
  int pid() const;

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};

}  // namespace kernel_test
