// The process start of the terminal's platform: picks the front-end, builds the runtime and the
// driver binding, and hands them to the tool's entry.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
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

// The script's streams, made only when a script runs: <iostream>'s standard streams would be
// built at every start, the terminal's included, and with them the whole C++ locale.
struct StandardStreams {
  __gnu_cxx::stdio_sync_filebuf<char> inBuffer{stdin};
  __gnu_cxx::stdio_sync_filebuf<char> outBuffer{stdout};
  __gnu_cxx::stdio_sync_filebuf<char> errBuffer{stderr};
  std::istream in{&inBuffer};
  std::ostream out{&outBuffer};
  std::ostream err{&errBuffer};
};

}  // namespace

int main() {
  const FrontEndChoice choice = ChooseFrontEnd();
  if (choice == FrontEndChoice::Invalid) {
    std::fprintf(stderr, "skvset: SKV_FRONTEND must be \"terminal\" or \"script\"\n");
    return 2;
  }
  std::string error;
  std::optional<kernel::ObjectFolder> objects = kernel::ObjectFolder::OpenDefault(&error);
  if (!objects) {
    std::fprintf(stderr, "skvset: %s\n", error.c_str());
    return 1;
  }
  const ui::Module& module = resources::SkvsetModule();
  ui::Runtime runtime(module);
  std::unique_ptr<ui::FrontEnd> frontEnd;
  std::optional<StandardStreams> streams;
  if (choice == FrontEndChoice::Terminal) {
    frontEnd = std::make_unique<terminal::TerminalFrontEnd>();
  } else {
    streams.emplace();
    frontEnd = std::make_unique<script::ScriptFrontEnd>(streams->in, streams->out, streams->err);
  }
  runtime.SetFrontEnd(frontEnd.get());
  std::unique_ptr<settings::Driver> driver = settings::MakeLibraryDriver();
  app::Platform platform{runtime, *driver, *objects};
  return app::ProgramEntry(platform, module, kShowNormal);
}
