// A person at the windows: the runtime's windows take the mouse and keys themselves.
#include "program/person_front_end.h"

#include <io.h>

#include <cstdio>

namespace program {

const char* const kPersonFrontEnd = "windows";
const char* const kPersonFrontEndChoice =
    "It shows its windows when standard input is a console\n"
    "and reads script commands from standard input otherwise; SKV_FRONTEND=windows\n"
    "or SKV_FRONTEND=script chooses.";
const char* const kPersonFrontEndKeys = "";

// A console at standard input; a pipe or a file is a script.
bool StandardStreamsAreInteractive() { return _isatty(_fileno(stdin)) != 0; }

bool PersonFrontEndUsable(std::string* /*error*/) { return true; }

std::unique_ptr<ui::FrontEnd> MakePersonFrontEnd() { return nullptr; }

void ShareWindows(ui::Runtime& /*runtime*/, const kernel::ObjectFolder& /*objects*/) {}

}  // namespace program
