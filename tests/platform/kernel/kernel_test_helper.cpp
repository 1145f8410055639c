// A second process for the kernel tests: runs one command per line from stdin against the
// named objects of the folder in argv[1] and answers "<tag> <what happened>" on stdout.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_commands.h"

namespace {

using kernel_test::Widen;

// Holds at most one mutex and one event. The commands that wait, set or release use whichever is
// held, so a command that creates or opens it must have succeeded before.
class Helper {
 public:
  Helper(kernel::ObjectFolder folder, std::string tag)
      : folder_(std::move(folder)), tag_(std::move(tag)), backend_(folder_) {}

  // One line, one write, so that helpers sharing a pipe never mix their lines.
  void Answer(const std::string& text) {
    std::string line = tag_ + " " + text + "\n";
    // The test can follow this process only by its answers, so a failed write ends it with status
    // 3, without running destructors.
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
        std::fflush(stdout) != 0) {
      std::_Exit(3);
    }
  }

  // What a wait answers: "given up" once the end of the program is asked for, else `otherwise`.
  static std::string Ended(const char* otherwise) {
    // A broken-off wait returns false just like a failed or timed-out one; only this flag tells
    // them apart.
    return kernel::EndingRequested() ? "given up" : otherwise;
  }

  void Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    std::string name;
    in >> command;
    if (command == "mutex-open") {
      in >> name;
      bool existed = false;
      // The new handle is created before the assignment drops the one held until now.
      mutex_ = kernel::Mutex::Create(folder_, Widen(name), false, &existed);
      Answer(mutex_ ? std::string("existed ") + (existed ? "1" : "0") : "failed");
    } else if (command == "mutex-own") {
      in >> name;
      // Sent before the blocking call, so that the test knows how far this process is: tag W gives
      // "W waiting", then "W owned" once it has the mutex.
      Answer("waiting");
      mutex_ = kernel::Mutex::Create(folder_, Widen(name), false);
      Answer(!mutex_ ? "failed" : mutex_->Wait() ? "owned" : Ended("failed"));
    } else if (command == "mutex-create-owned") {
      in >> name;
      bool existed = false;
      mutex_ = kernel::Mutex::Create(folder_, Widen(name), true, &existed);
      Answer(mutex_ ? std::string("existed ") + (existed ? "1" : "0") : "failed");
    } else if (command == "mutex-wait") {
      Answer("waiting");
      Answer(mutex_->Wait() ? "owned" : Ended("failed"));
    } else if (command == "mutex-release") {
      // Announced first because a waiter in another process may own the mutex, and say so, before
      // "released" is written.
      Answer("releasing");
      mutex_->Release();
      Answer("released");
    } else if (command == "mutex-close") {
      Answer("closing");
      mutex_.reset();
      Answer("closed");
    } else if (command == "event-create") {
      int initial = 0;
      in >> name >> initial;
      bool existed = false;
      event_ = kernel::Event::Create(folder_, Widen(name), initial != 0, &existed);
      Answer(event_ ? std::string("existed ") + (existed ? "1" : "0") : "failed");
    } else if (command == "event-open") {
      in >> name;
      event_ = kernel::Event::Open(folder_, Widen(name));
      Answer(event_ ? "opened" : "missing");
    } else if (command == "event-set") {
      event_->Set();
      Answer("set");
    } else if (command == "event-wait") {
      // Stays -1 when the line has no argument; the tests use that value for a wait that does not
      // end by itself.
      int timeoutMs = -1;
      in >> timeoutMs;
      Answer("waiting");
      Answer(event_->Wait(timeoutMs) ? "signalled" : Ended("timeout"));
    } else if (command == "catch-ending") {
      Answer(kernel::CatchEndingSignals() ? "catching" : "not catching");
    } else if (command == "sleep") {
      int ms = 0;
      in >> ms;
      Answer("waiting");
      kernel::Sleep(ms);
      Answer(Ended("slept"));
    } else if (std::optional<std::string> answer = backend_.Run(command, in)) {
      Answer(*answer);
    } else {
      Answer("unknown " + command);
    }
  }

 private:
  // Declared before backend_, which is constructed from it; destruction runs the other way, so the
  // backend, the event and the mutex go before the folder.
  kernel::ObjectFolder folder_;
  std::string tag_;
  std::unique_ptr<kernel::Mutex> mutex_;
  std::unique_ptr<kernel::Event> event_;
  kernel_test::BackendCommands backend_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <object folder> <tag>\n";
    return 2;
  }
  std::string error;
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(argv[1], &error);
  if (!folder) {
    std::cerr << error << "\n";
    return 2;
  }
  Helper helper(std::move(*folder), argv[2]);
  // A command sent during a wait is read only when that wait is over. The end of stdin leaves the
  // loop, and the handles are closed as `helper` is destroyed.
  for (std::string line; std::getline(std::cin, line);) {
    helper.Run(line);
  }
  return 0;
}
