#pragma once
// The program's entry: single instance, the start-up handshake with the driver side, the
// settings load and the host window's message loop.

#include <string>

#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"
#include "settings/driver.h"

namespace app {

// What the process start hands to the tool.
struct Platform {
  ui::Runtime& ui;
  settings::Driver& driver;
  const kernel::ObjectFolder& objects;
  const kernel::RecordFolder& records;
};

inline constexpr char16_t kInstanceMutexName[] = u"SKVSETInstance";
inline constexpr char16_t kSetMutexName[] = u"SKVSet_Mutex";
inline constexpr char16_t kSetEventName[] = u"SKVSet_Event";
inline constexpr char16_t kReadMutexName[] = u"SKVRead_Mutex";

// How a run ended. A start that ends without a window shows nothing, so it hands back why, for
// the process start to tell once the front-end has let go of the screen.
struct Ending {
  int exitCode = 0;           // 0 on every path
  std::string withoutWindow;  // empty when the window ran
  std::string wentOnPast;     // a problem the start met and went on past; empty when none
};

// Runs the tool.
Ending ProgramEntry(Platform& platform, const ui::Module& instance, int showCommand);

}  // namespace app
