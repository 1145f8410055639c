// The process start of the terminal's platform: picks the front-end, builds the runtime and the
// driver binding, and hands them to the tool's entry.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/entry.h"
#include "pages/others.h"
#include "platform/kernel/kernel.h"
#include "platform/ui/script/script_front_end.h"
#include "platform/ui/ui.h"
#include "program/person_front_end.h"
#include "resources/resources.h"
#include "settings/binding/driver_library.h"
#include "settings/driver.h"

namespace {

constexpr int kShowNormal = 1;

enum class FrontEndChoice { Person, Script, Invalid };

FrontEndChoice ChooseFrontEnd() {
  const char* chosen = std::getenv("SKV_FRONTEND");
  if (chosen == nullptr || *chosen == '\0') {
    return program::StandardStreamsAreInteractive() ? FrontEndChoice::Person
                                                    : FrontEndChoice::Script;
  }
  std::string_view name(chosen);
  if (name == program::kPersonFrontEnd) {
    return FrontEndChoice::Person;
  }
  if (name == "script") {
    return FrontEndChoice::Script;
  }
  return FrontEndChoice::Invalid;
}

constexpr const char* kUsageText =
    "usage: skvset [--version | --help]\n"
    "The scanner settings tool. %s See skvset(1).\n"
    "  --version  print the version and the platform's library folder in use\n"
    "  --help     print this help\n"
    "%s";

// The process start's own options: the tool itself takes none, so any word is answered here.
int AnswerOptions(int argc, char** argv) {
  const std::string_view option = argv[1];
  const bool known = option == "--help" || option == "--version";
  if (!known || argc > 2) {
    std::fprintf(stderr, "skvset: unknown option \"%s\"\nTry \"skvset --help\".\n",
                 known ? argv[2] : argv[1]);
    return 2;
  }
  if (option == "--help") {
    std::printf(kUsageText, program::kPersonFrontEndChoice, program::kPersonFrontEndKeys);
    return 0;
  }
  const std::string folder = kernel::PlatformLibraryFolder();
  std::string problem;
  // Used only as the その他 page uses it: loaded, with its read function.
  const std::unique_ptr<kernel::Library> library =
      kernel::Library::Load(folder, pages::kEepromLibrary, &problem);
  const bool found = library != nullptr && library->Find(pages::kEepromRead) != nullptr;
  if (library != nullptr && !found) {
    problem = std::string("it has no ") + pages::kEepromRead;
  }
  std::printf("skvset %s\nplatform library folder: %s\neeprom.dll: %s\n", SKV_VERSION,
              folder.c_str(), found ? "found" : ("not used: " + problem).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The installation is the one this process was started from, even if it moves later.
  kernel::PlatformLibraryFolder();
  if (argc > 1) {
    return AnswerOptions(argc, argv);
  }
  const FrontEndChoice choice = ChooseFrontEnd();
  if (choice == FrontEndChoice::Invalid) {
    std::fprintf(stderr, "skvset: SKV_FRONTEND must be \"%s\" or \"script\"\n",
                 program::kPersonFrontEnd);
    return 2;
  }
  std::string error;
  // A person's front-end that cannot serve (a terminal that cannot be drawn on) ends the process
  // here, before the tool runs blind.
  if (choice == FrontEndChoice::Person && !program::PersonFrontEndUsable(&error)) {
    std::fprintf(stderr, "skvset: %s\n", error.c_str());
    return 1;
  }
  // From here on a signal that ends the program takes its quit path, in every wait of both
  // front-ends and of the start's handshake.
  if (!kernel::CatchEndingSignals()) {
    std::fprintf(stderr, "skvset: cannot watch for signals: %s\n", std::strerror(errno));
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
  if (choice == FrontEndChoice::Person) {
    frontEnd = program::MakePersonFrontEnd();
  } else {
    frontEnd = std::make_unique<script::ScriptFrontEnd>(
        stdin, stdout, stderr, kernel::EndingRequested, kernel::SignalDescriptor());
  }
  runtime.SetFrontEnd(frontEnd.get());
  program::ShareWindows(runtime, *objects);
  std::unique_ptr<settings::Driver> driver = settings::MakeLibraryDriver();
  const kernel::RecordFolder records = kernel::RecordFolder::UserDefault();
  app::Platform platform{runtime, *driver, *objects, records};
  const app::Ending ending = app::ProgramEntry(platform, module, kShowNormal);
  // After the front-end has given the terminal back, so that the lines stay in sight.
  runtime.SetFrontEnd(nullptr);
  frontEnd.reset();
  // One line: a start that ended without a window says why; one that ran, what it went past.
  const std::string& said = ending.withoutWindow.empty() ? ending.wentOnPast : ending.withoutWindow;
  if (!said.empty()) {
    std::fprintf(stderr, "skvset: %s\n", said.c_str());
  }
  return ending.exitCode;
}
