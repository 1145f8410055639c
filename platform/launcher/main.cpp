// The process start of the terminal's platform: picks the front-end, builds the runtime and the
// driver binding, and hands them to the tool's entry.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/entry.h"
#include "platform/kernel/kernel.h"
#include "platform/ui/script/script_front_end.h"
#include "platform/ui/terminal/terminal_front_end.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/driver.h"

namespace {

constexpr int kShowNormal = 1;

enum class FrontEndChoice { Terminal, Script, Invalid };

FrontEndChoice ChooseFrontEnd() {
  const char* chosen = std::getenv("SKV_FRONTEND");
  if (chosen == nullptr || *chosen == '\0') {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? FrontEndChoice::Terminal
                                                         : FrontEndChoice::Script;
  }
  std::string_view name(chosen);
  if (name == "terminal") {
    return FrontEndChoice::Terminal;
  }
  if (name == "script") {
    return FrontEndChoice::Script;
  }
  return FrontEndChoice::Invalid;
}

}  // namespace

int main() {
  const FrontEndChoice choice = ChooseFrontEnd();
  if (choice == FrontEndChoice::Invalid) {
    std::fprintf(stderr, "skvset: SKV_FRONTEND must be \"terminal\" or \"script\"\n");
    return 2;
  }
  std::string error;
  // A terminal that cannot be drawn on ends the process here, before the tool runs blind.
  if (choice == FrontEndChoice::Terminal && !terminal::TerminalFrontEnd::Usable(&error)) {
    std::fprintf(stderr, "skvset: %s\n", error.c_str());
    return 1;
  }
  std::optional<kernel::ObjectFolder> objects = kernel::ObjectFolder::OpenDefault(&error);
  if (!objects) {
    std::fprintf(stderr, "skvset: %s\n", error.c_str());
    return 1;
  }
  const ui::Module& module = resources::SkvsetModule();
  ui::Runtime runtime(module);
  std::unique_ptr<ui::FrontEnd> frontEnd;
  if (choice == FrontEndChoice::Terminal) {
    frontEnd = std::make_unique<terminal::TerminalFrontEnd>();
  } else {
    frontEnd = std::make_unique<script::ScriptFrontEnd>(std::cin, std::cout, std::cerr);
  }
  runtime.SetFrontEnd(frontEnd.get());
  std::unique_ptr<settings::Driver> driver = settings::MakeLibraryDriver();
  app::Platform platform{runtime, *driver, *objects};
  return app::ProgramEntry(platform, module, kShowNormal);
}
