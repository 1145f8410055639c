#pragma once
// Processes and folders for the kernel tests.

#include <sys/types.h>

#include <string>

namespace kernel_test {

// A fresh private folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The pipe the helpers answer on. Several helpers may share one, and the test can write its
// own lines into it, so that reading it back gives the order in which things happened.
class Answers {
 public:
  Answers();
  ~Answers();
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;
  int writeFd() const { return write_; }
  // The next line without its newline; "<no answer>" when none comes within a generous guard
  // that only keeps a broken build from hanging.
  std::string Next();
  void Note(const std::string& line);

 private:
  int read_ = -1;
  int write_ = -1;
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
  // SIGKILL, and reaped before returning.
  void Kill();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int commands_ = -1;
};

}  // namespace kernel_test
