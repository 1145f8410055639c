#include "app/entry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/host_window.h"
#include "pages/calibration.h"
#include "pages/session.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/settings.h"

namespace app {
namespace {

Ending WithoutWindow(std::string why) {
  Ending ending;
  ending.withoutWindow = std::move(why);
  return ending;
}

// A second start brings the running copy forward and touches nothing else.
Ending BringRunningCopyForward(Platform& platform, const ui::Module& instance,
                               pages::TitleBuffer& title) {
  instance.LoadString(resources::kTitleString, title.text, pages::TitleBuffer::kSize);
  const ui::Hwnd running = platform.ui.FindWindow(title.text);
  if (running == ui::kNoWindow) {
    return WithoutWindow("the tool is already running");
  }
  platform.ui.SetForegroundWindow(running);
  return WithoutWindow("the tool is already running; its window is brought forward");
}

// An event this start makes is made set, which is what creating it clear and setting it gives,
// in one write instead of two; one that already existed keeps its state until it is set.
void SetStartEvent(const kernel::ObjectFolder& objects, std::unique_ptr<kernel::Event>& event) {
  bool existed = true;
  event = kernel::Event::Create(objects, kSetEventName, true, &existed);
  if (!event) {
    event = kernel::Event::Open(objects, kSetEventName);
  }
  if (event && existed) {
    event->Set();
  }
}

// Does not go on while a reading application holds the read mutex. One that cannot be made
// may be held all the same, so nothing is loaded then: false, with why.
bool WaitForReaders(const kernel::ObjectFolder& objects, std::string* why) {
  std::unique_ptr<kernel::Mutex> readMutex =
      kernel::Mutex::Create(objects, kReadMutexName, false, nullptr, why);
  if (!readMutex) {
    *why += "; nothing is loaded while a reading application may hold it";
    return false;
  }
  // A wait that fails may leave a reader working: nothing is loaded then either. One that an
  // ending signal breaks off says nothing, as the quit path does.
  if (!readMutex->Wait()) {
    *why = kernel::EndingRequested() ? "" : "the read mutex cannot be waited for";
    return false;
  }
  readMutex->Release();
  return true;
}

// The driver journals its own reason, or tells it to its console when it has nowhere to.
std::string LoadFailed(int32_t result) {
  return "the driver's settings could not be loaded (result " + std::to_string(result) +
         "); skvread check and skvread journal tell why";
}

// Loads the settings and runs the host window until the quit request.
Ending Run(Platform& platform, const ui::Module& instance, int showCommand,
           pages::TitleBuffer& title) {
  pages::ApplyState apply;
  pages::SymbologyPagesState symbology;
  settings::Settings current;
  settings::Capabilities capabilities{};
  pages::Session session{platform.ui, instance,  platform.driver, current,         capabilities,
                         apply,       symbology, title,           platform.records};

  apply.defaultsJustRestored = 0;
  if (const int32_t loaded = settings::LoadSettings(platform.driver, current); loaded != 0) {
    return WithoutWindow(LoadFailed(loaded));
  }
  settings::UnpackSettings(current);

  instance.LoadString(resources::kTitleString, title.text, pages::TitleBuffer::kSize);
  ui::Runtime::WindowSpec hostSpec;
  hostSpec.className = kHostClassName;
  hostSpec.title = title.text;
  hostSpec.style = kHostStyle;
  hostSpec.proc = MakeHostWindowProc(session);
  const ui::Hwnd host = platform.ui.CreateWindow(hostSpec);
  if (host == ui::kNoWindow) {
    return WithoutWindow("the host window cannot be created");
  }
  platform.ui.ShowWindow(host, showCommand != 0);
  platform.ui.RunMessageLoop();
  return {};
}

}  // namespace

Ending ProgramEntry(Platform& platform, const ui::Module& instance, int showCommand) {
  // Host window title, the text a second start looks for, sheet caption and question caption.
  pages::TitleBuffer title;

  bool alreadyRunning = false;
  std::unique_ptr<kernel::Mutex> instanceMutex =
      kernel::Mutex::Create(platform.objects, kInstanceMutexName, false, &alreadyRunning);
  if (alreadyRunning) {
    return BringRunningCopyForward(platform, instance, title);
  }

  std::string why;
  std::unique_ptr<kernel::Mutex> setMutex =
      kernel::Mutex::Create(platform.objects, kSetMutexName, true, nullptr, &why);
  if (!setMutex) {
    return WithoutWindow(why);
  }
  std::unique_ptr<kernel::Event> setEvent;  // stays open until the process ends
  SetStartEvent(platform.objects, setEvent);
  // An end asked for during the wait leaves nothing loaded and nothing to close.
  Ending ending;
  if (WaitForReaders(platform.objects, &why)) {
    // A calibration dialog that nothing could close (a kill, a crash, a power cut) left the
    // scanning keys off; its record says what to put back, before anything is loaded.
    const std::string putBack = pages::PutBackLeftScanningKey(platform.driver, platform.records);
    ending = Run(platform, instance, showCommand, title);
    ending.wentOnPast = putBack;
  } else {
    ending = WithoutWindow(why);
  }

  instanceMutex.reset();
  setMutex->Release();
  setMutex.reset();
  return ending;
}

}  // namespace app
