#pragma once
// The front-end a person works the tool through, one per platform: the terminal front-end on
// POSIX; on Windows the platform's own windows, which need none. Also how a second start finds
// this process's windows.

#include <memory>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"

namespace program {

// The SKV_FRONTEND value that chooses it.
extern const char* const kPersonFrontEnd;
// For --help: when it is chosen.
extern const char* const kPersonFrontEndChoice;
// For --help: the line that ends it, on where the keys are told ("" where it has none of its own).
extern const char* const kPersonFrontEndKeys;

// Whether a person sits at standard input and output, which chooses it when SKV_FRONTEND is unset.
bool StandardStreamsAreInteractive();

// False with the reason when it cannot serve here.
bool PersonFrontEndUsable(std::string* error);

// None when the platform's windows take a person's input themselves.
std::unique_ptr<ui::FrontEnd> MakePersonFrontEnd();

// Makes the runtime's top-level windows visible to other processes (the stand-in runtime's
// through the object folder; the platform's own windows are so already).
void ShareWindows(ui::Runtime& runtime, const kernel::ObjectFolder& objects);

}  // namespace program
