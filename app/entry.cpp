#include "app/entry.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/host_window.h"
#include "pages/calibration.h"
#include "pages/session.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/settings.h"

namespace app {
namespace {

// A second start brings the running copy forward and touches nothing else.
void BringRunningCopyForward(Platform& platform, const ui::Module& instance,
                             pages::TitleBuffer& title) {
  instance.LoadString(resources::kTitleString, title.text, pages::TitleBuffer::kSize);
  const ui::Hwnd running = platform.ui.FindWindow(title.text);
  if (running != ui::kNoWindow) {
    platform.ui.SetForegroundWindow(running);
  }
}

void SetStartEvent(const kernel::ObjectFolder& objects, std::unique_ptr<kernel::Event>& event) {
  event = kernel::Event::Create(objects, kSetEventName, false);
  if (!event) {
    event = kernel::Event::Open(objects, kSetEventName);
  }
  if (event) {
    event->Set();
  }
}

// Does not go on while a reading application holds the read mutex.
void WaitForReaders(const kernel::ObjectFolder& objects) {
  std::unique_ptr<kernel::Mutex> readMutex = kernel::Mutex::Create(objects, kReadMutexName, false);
  if (!readMutex) {
    return;
  }
  readMutex->Wait();
  readMutex->Release();
}

// A calibration dialog that nothing could close (a kill, a crash, a power cut) left the scanning
// keys off; its record says what to put back.
void PutBackLeftScanningKey(Platform& platform) {
  const std::string problem = pages::PutBackLeftScanningKey(platform.driver, platform.records);
  if (!problem.empty()) {
    std::fprintf(stderr, "skvset: %s\n", problem.c_str());
  }
}

// Loads the settings and runs the host window until the quit request.
void Run(Platform& platform, const ui::Module& instance, int showCommand,
         pages::TitleBuffer& title) {
  pages::ApplyState apply;
  pages::SymbologyPagesState symbology;
  settings::Settings current;
  settings::Capabilities capabilities{};
  pages::Session session{platform.ui, instance,  platform.driver, current,         capabilities,
                         apply,       symbology, title,           platform.records};

  apply.defaultsJustRestored = 0;
  if (settings::LoadSettings(platform.driver, current) != 0) {
    return;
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
    return;
  }
  platform.ui.ShowWindow(host, showCommand != 0);
  platform.ui.RunMessageLoop();
}

}  // namespace

int ProgramEntry(Platform& platform, const ui::Module& instance, int showCommand) {
  // Host window title, the text a second start looks for, sheet caption and question caption.
  pages::TitleBuffer title;

  bool alreadyRunning = false;
  std::unique_ptr<kernel::Mutex> instanceMutex =
      kernel::Mutex::Create(platform.objects, kInstanceMutexName, false, &alreadyRunning);
  if (alreadyRunning) {
    BringRunningCopyForward(platform, instance, title);
    return 0;
  }

  std::unique_ptr<kernel::Mutex> setMutex =
      kernel::Mutex::Create(platform.objects, kSetMutexName, true);
  if (!setMutex) {
    return 0;
  }
  std::unique_ptr<kernel::Event> setEvent;  // stays open until the process ends
  SetStartEvent(platform.objects, setEvent);
  WaitForReaders(platform.objects);
  PutBackLeftScanningKey(platform);

  Run(platform, instance, showCommand, title);

  instanceMutex.reset();
  setMutex->Release();
  setMutex.reset();
  return 0;
}

}  // namespace app
