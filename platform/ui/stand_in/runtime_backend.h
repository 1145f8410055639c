#pragma once
// What the stand-in runtime offers beyond the runtime's interface, for the program that builds
// it: top-level windows across processes, through the kernel stand-in's object folder. The
// platform's own windows are found across processes as they are.

#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"

namespace ui {

struct RuntimeBackend {
  // With a folder set, titled top-level windows of this process are registered there,
  // FindWindow also finds other processes' windows, and SetForegroundWindow on one of those
  // asks its process to come forward.
  static void SetObjectFolder(Runtime& runtime, const kernel::ObjectFolder* folder);
};

}  // namespace ui
