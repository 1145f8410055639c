// Top-level windows registered across processes, which the platform's own windows need not, and
// signals blocked besides the ending ones.
#include "tests/platform/kernel/helper_commands.h"

#include <poll.h>
#include <signal.h>

#include "platform/kernel/kernel.h"

namespace kernel_test {

// The folder is held by reference, so it must outlive the BackendCommands built on it; window
// stays null until a window-register succeeds.
struct BackendCommands::State {
  const kernel::ObjectFolder& folder;
  std::unique_ptr<kernel::WindowRegistry> window;
};

BackendCommands::BackendCommands(const kernel::ObjectFolder& folder)
    : state_(std::make_unique<State>(State{folder, nullptr})) {}

BackendCommands::~BackendCommands() = default;

// Each branch reads its own arguments from in and returns the answer text; nullopt means that the
// command is none of these.
std::optional<std::string> BackendCommands::Run(const std::string& command, std::istream& in) {
  if (command == "window-register") {
    std::string name;
    in >> name;
    // A second registration is made before the assignment drops the first one.
    state_->window = kernel::WindowRegistry::Register(state_->folder, Widen(name));
    return state_->window ? "registered" : "failed";
  }
  if (command == "window-await") {
    // Needs a window-register that answered "registered", since the window is dereferenced here.
    pollfd ready{state_->window->fd(), POLLIN, 0};
    // Waits without limit; a poll cut short by a signal returns -1 and is started again.
    while (poll(&ready, 1, -1) < 0) {
    }
    return "requests " + std::to_string(state_->window->TakeRequests());
  }
  if (command == "signal-block") {
    int sig = 0;
    in >> sig;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // SIG_BLOCK adds to the mask, so signals blocked earlier stay blocked.
    return sigprocmask(SIG_BLOCK, &set, nullptr) == 0 ? "blocked" : "failed";
  }
  if (command == "signal-take") {
    int sig = 0;
    in >> sig;
    return kernel::TakeSignal(sig) ? "came" : "none";
  }
  return std::nullopt;
}

}  // namespace kernel_test
