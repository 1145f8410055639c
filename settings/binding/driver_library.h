#pragma once
// The binding to the driver library's C functions: linked by the program and the driver's
// contract tests only, so nothing else in the system can reach the library.
#include <memory>

#include "settings/driver.h"

namespace settings {

std::unique_ptr<Driver> MakeLibraryDriver();

}  // namespace settings
