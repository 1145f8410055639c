// A person at a terminal: the full-screen terminal front-end.
#include "program/person_front_end.h"

#include <unistd.h>

#include "platform/ui/stand_in/runtime_backend.h"
#include "platform/ui/terminal/terminal_front_end.h"

namespace program {

// Ties the person's front-end to the terminal. The process start matches SKV_FRONTEND against this
// name, or asks the stream test when the variable is unset or empty, then checks usability before
// anything is built.
const char* const kPersonFrontEnd = "terminal";
const char* const kPersonFrontEndChoice =
    "It runs full screen when standard input and output are a\n"
    "terminal and reads script commands from standard input otherwise; SKV_FRONTEND=terminal\n"
    "or SKV_FRONTEND=script chooses.";
const char* const kPersonFrontEndKeys =
    "In the terminal F1 lists the keys; man skvset describes them.\n";

// Both ends must be terminals: with output piped into another program, the script front-end is
// chosen.
bool StandardStreamsAreInteractive() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool PersonFrontEndUsable(std::string* error) { return terminal::TerminalFrontEnd::Usable(error); }

std::unique_ptr<ui::FrontEnd> MakePersonFrontEnd() {
  return std::make_unique<terminal::TerminalFrontEnd>();
}

// Passes an address, so the caller's folder has to outlive the runtime.
void ShareWindows(ui::Runtime& runtime, const kernel::ObjectFolder& objects) {
  ui::RuntimeBackend::SetObjectFolder(runtime, &objects);
}

}  // namespace program
