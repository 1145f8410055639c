/*
 * Owns the windows, delivers messages and runs the modal loops that dialogs, sheets and message
 * boxes block in. RunOnce takes one step: a posted message, else a pending quit, else a wait on
 * the front-end. A modal window goes through OpenModal, RunModal, CloseModal and Erase in that
 * order; EndModal just marks it, and the loop notices. Revision numbers let Update copy only what
 * changed. Titled plain windows and sheets are also registered in an object folder, where
 * FindWindow looks for titles this runtime does not have.
 */
#include <utility>

#include "platform/ui/stand_in/runtime_backend.h"
#include "platform/ui/stand_in/runtime_impl.h"
#include "platform/ui/ui.h"

namespace ui {

// ---- Impl: windows

Window* Runtime::Impl::Find(Hwnd hwnd) const {
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

// Handles count up and are not reused, so a stale one finds nothing rather than a newer window.
// The window lives in its own allocation, so the reference survives later additions to the map.
Window& Runtime::Impl::New(WindowKind kind) {
  auto window = std::make_unique<Window>();
  window->hwnd = nextHwnd++;
  window->kind = kind;
  Touch(*window);
  Window& result = *window;
  windows.emplace(result.hwnd, std::move(window));
  return result;
}

// Sends no WM_DESTROY; callers do that first where the window has a procedure. Unregister needs
// the title, so it runs while the window still exists.
void Runtime::Impl::Erase(Hwnd hwnd) {
  Window* window = Find(hwnd);
  if (window == nullptr) {
    return;
  }
  Unregister(*window);
  if (foreground == hwnd) {
    foreground = kNoWindow;
  }
  windows.erase(hwnd);
}

// A modal window opened by a page must disable the whole sheet, so a page stands for its owner;
// other handles come back unchanged, even unknown ones.
Hwnd Runtime::Impl::TopLevel(Hwnd hwnd) const {
  const Window* window = Find(hwnd);
  if (window != nullptr && window->kind == WindowKind::Page) {
    return window->owner;
  }
  return hwnd;
}

void Runtime::Impl::Register(const Window& window) {
  if (objectFolder == nullptr || window.title.empty() ||
      (window.kind != WindowKind::Plain && window.kind != WindowKind::Sheet)) {
    return;
  }
  // Made in the folder at the next AnnounceWindows, not here: a start's first frame comes first.
  ++registrations[window.title].windows;
}

void Runtime::Impl::AnnounceWindows() {
  for (auto& [title, registration] : registrations) {
    if (!registration.announced) {
      registration.registry = kernel::WindowRegistry::Register(*objectFolder, title);
      // Set whether or not Register yielded a registry, so a title is tried once; later users test
      // registry before using it.
      registration.announced = true;
    }
  }
}

void Runtime::Impl::Unregister(const Window& window) {
  auto it = registrations.find(window.title);
  if (it == registrations.end() ||
      (window.kind != WindowKind::Plain && window.kind != WindowKind::Sheet)) {
    return;
  }
  // Windows may share a title: with two, closing one leaves a count of 1 and the entry stays;
  // closing the other removes it along with its registry.
  if (--it->second.windows <= 0) {
    registrations.erase(it);
  }
}

intptr_t Runtime::Impl::CallProc(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Window* window = Find(hwnd);
  if (window == nullptr || !window->proc || !*window->proc) {
    return 0;
  }
  // This reference keeps the procedure alive while it runs, even if it erases its own window.
  std::shared_ptr<const WindowProc> proc = window->proc;
  return (*proc)(hwnd, message, wParam, lParam);
}

// The header lives on this stack frame, so a page may use it only during the call. A missing page
// answers 0, which ChangePage and QueryCancel take as consent.
intptr_t Runtime::Impl::Notify(Hwnd page, int32_t code) {
  Window* window = Find(page);
  if (window == nullptr) {
    return 0;
  }
  NotifyHeader header{window->owner, 0, code};
  return CallProc(page, WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&header));
}

// ---- Impl: modal windows

void Runtime::Impl::TouchEnabled(Hwnd owner) {
  Window* top = Find(TopLevel(owner));
  if (top == nullptr) {
    return;
  }
  Touch(*top);
  // Pages report themselves disabled when their sheet is, so their revisions have to move too, or
  // Update would keep the old state.
  if (top->sheet) {
    for (Hwnd page : top->sheet->pages) {
      if (Window* window = Find(page)) {
        Touch(*window);
      }
    }
  }
}

void Runtime::Impl::ActivateCoveredSheet(Hwnd owner, uintptr_t state) {
  Window* top = Find(TopLevel(owner));
  if (top == nullptr || top->kind != WindowKind::Sheet || top->sheet->current < 0) {
    return;
  }
  Hwnd page = top->sheet->pages[static_cast<size_t>(top->sheet->current)];
  CallProc(page, WM_ACTIVATE, state, 0);
}

void Runtime::Impl::OpenModal(Window& window) {
  modalStack.push_back(window.hwnd);
  Hwnd owner = window.owner;
  if (Window* top = Find(TopLevel(owner))) {
    // A count, not a flag: with two modal windows over one owner it reaches 2, and closing one
    // leaves 1, so the owner stays disabled.
    ++top->disabledBy;
  }
  TouchEnabled(owner);
  if (window.kind != WindowKind::Sheet) {
    ActivateCoveredSheet(owner, WA_INACTIVE);
  }
}

void Runtime::Impl::CloseModal(Hwnd hwnd) {
  Window* window = Find(hwnd);
  if (window == nullptr) {
    return;
  }
  for (auto it = modalStack.begin(); it != modalStack.end(); ++it) {
    if (*it == hwnd) {
      modalStack.erase(it);
      break;
    }
  }
  Hwnd owner = window->owner;
  WindowKind kind = window->kind;
  if (Window* top = Find(TopLevel(owner))) {
    --top->disabledBy;
  }
  TouchEnabled(owner);
  if (kind != WindowKind::Sheet) {
    ActivateCoveredSheet(owner, WA_ACTIVE);
  }
}

// The first result stands: later calls do nothing. The window stays in place until the function
// that opened it has read the result.
void Runtime::Impl::EndModal(Hwnd hwnd, intptr_t result) {
  Window* window = Find(hwnd);
  if (window == nullptr || window->ended) {
    return;
  }
  window->ended = true;
  window->result = result;
}

void Runtime::Impl::RunModal(Hwnd hwnd, intptr_t quitResult) {
  for (;;) {
    Window* window = Find(hwnd);
    if (window == nullptr || window->ended) {
      return;
    }
    if (!self.RunOnce()) {
      // The quit stays pending, so that a box the dialog's close opens ends at once too.
      self.PostQuit(quitCode);
      // A dialog's close request is its way out, where it puts back what it set aside.
      if (Window* open = Find(hwnd); open != nullptr && open->kind == WindowKind::Dialog) {
        self.Send(hwnd, WM_CLOSE);
      }
      // Ends a dialog even if its close handler declined. If the handler already ended it, that
      // result stays.
      EndModal(hwnd, quitResult);
      return;
    }
  }
}

// ---- Runtime

Runtime::Runtime(const Module& module) : impl_(std::make_unique<Impl>(*this, module)) {}

Runtime::~Runtime() = default;

const Module& Runtime::module() const { return impl_->module; }

void Runtime::SetFrontEnd(FrontEnd* frontEnd) { impl_->frontEnd = frontEnd; }

Hwnd Runtime::CreateWindow(const WindowSpec& windowSpec) {
  Window& window = impl_->New(WindowKind::Plain);
  window.className = windowSpec.className;
  window.title = windowSpec.title;
  window.style = windowSpec.style;
  window.rect = windowSpec.rect;
  window.owner = windowSpec.owner;
  window.proc = std::make_shared<const WindowProc>(windowSpec.proc);
  window.visible = (windowSpec.style & WS_VISIBLE) != 0;
  Hwnd hwnd = window.hwnd;
  impl_->Register(window);
  // lParam points at the caller's spec, good for the length of this call. A result of -1 vetoes
  // the window, which still gets WM_DESTROY on its way out.
  if (impl_->CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<intptr_t>(&windowSpec)) == -1) {
    DestroyWindow(hwnd);
    return kNoWindow;
  }
  return IsWindow(hwnd) ? hwnd : kNoWindow;
}

void Runtime::DestroyWindow(Hwnd hwnd) {
  Window* window = impl_->Find(hwnd);
  if (window == nullptr || window->kind != WindowKind::Plain) {
    return;
  }
  impl_->CallProc(hwnd, WM_DESTROY, 0, 0);
  impl_->Erase(hwnd);
}

bool Runtime::IsWindow(Hwnd hwnd) const {
  if ((hwnd & Impl::kRemoteBit) != 0) {
    // A remote handle is the marker bit plus an index into remoteTitles; with two titles known,
    // indexes 0 and 1 pass. Whether the window is still there is not asked.
    return (hwnd & ~Impl::kRemoteBit) < impl_->remoteTitles.size();
  }
  return impl_->Find(hwnd) != nullptr;
}

Hwnd Runtime::GetParent(Hwnd hwnd) const {
  const Window* window = impl_->Find(hwnd);
  return window == nullptr ? kNoWindow : window->owner;
}

void Runtime::ShowWindow(Hwnd hwnd, bool show) {
  if (Window* window = impl_->Find(hwnd)) {
    window->visible = show;
    impl_->Touch(*window);
  }
}

bool Runtime::IsWindowEnabled(Hwnd hwnd) const {
  const Window* window = impl_->Find(hwnd);
  if (window == nullptr || window->disabledBy > 0) {
    return false;
  }
  const Window* top = impl_->Find(impl_->TopLevel(hwnd));
  return top == nullptr || top->disabledBy == 0;
}

Rect Runtime::GetWindowRect(Hwnd hwnd) const {
  const Window* window = impl_->Find(hwnd);
  return window == nullptr ? Rect{0, 0, 0, 0} : window->rect;
}

void Runtime::MoveWindow(Hwnd hwnd, Rect rect) {
  if (Window* window = impl_->Find(hwnd)) {
    window->rect = rect;
    impl_->Touch(*window);
  }
}

void Runtime::SetForegroundWindow(Hwnd hwnd) {
  if ((hwnd & Impl::kRemoteBit) != 0) {
    size_t index = hwnd & ~Impl::kRemoteBit;
    if (impl_->objectFolder != nullptr && index < impl_->remoteTitles.size()) {
      kernel::WindowRegistry::BringForward(*impl_->objectFolder, impl_->remoteTitles[index]);
    }
    return;
  }
  if (impl_->Find(hwnd) != nullptr) {
    impl_->foreground = hwnd;
  }
}

Hwnd Runtime::GetForegroundWindow() const { return impl_->foreground; }

Hwnd Runtime::FindWindow(std::u16string_view title) const {
  for (const auto& [hwnd, window] : impl_->windows) {
    if ((window->kind == WindowKind::Plain || window->kind == WindowKind::Sheet) &&
        window->visible && window->title == title) {
      return hwnd;
    }
  }
  if (impl_->objectFolder == nullptr || title.empty() ||
      !kernel::WindowRegistry::Exists(*impl_->objectFolder, title)) {
    return kNoWindow;
  }
  std::vector<std::u16string>& remote = impl_->remoteTitles;
  // Reusing the slot gives a title the same handle each time it is found, until SetObjectFolder
  // clears the list.
  for (size_t i = 0; i < remote.size(); ++i) {
    if (remote[i] == title) {
      return static_cast<Hwnd>(i) | Impl::kRemoteBit;
    }
  }
  remote.emplace_back(title);
  return static_cast<Hwnd>(remote.size() - 1) | Impl::kRemoteBit;
}

ShellFlags& Runtime::Shell(Hwnd hwnd) {
  if (Window* window = impl_->Find(hwnd)) {
    impl_->Touch(*window);  // the caller may change them
    return window->shell;
  }
  // An unknown handle gets a blank spare, so the returned reference is valid, but whatever is
  // written to it is reset at the next such call.
  impl_->scratchShell = ShellFlags{};
  return impl_->scratchShell;
}

void RuntimeBackend::SetObjectFolder(Runtime& runtime, const kernel::ObjectFolder* folder) {
  Runtime::Impl& impl = *runtime.impl_;
  // Dropped before the folder changes, since the entries belong to the old one. Remote handles
  // given out earlier lose their titles here. The open windows are then counted anew and reach the
  // new folder at the next AnnounceWindows.
  impl.registrations.clear();
  impl.remoteTitles.clear();
  impl.objectFolder = folder;
  for (const auto& [hwnd, window] : impl.windows) {
    impl.Register(*window);
  }
}

void Runtime::AnnounceWindows() { impl_->AnnounceWindows(); }

// Gives -1 until AnnounceWindows has made a registry, so it is worth asking only after that.
int Runtime::ForegroundRequestFd() const {
  for (const auto& [title, registration] : impl_->registrations) {
    if (registration.registry) {
      return registration.registry->fd();
    }
  }
  return -1;
}

int Runtime::TakeForegroundRequests() {
  int requests = 0;
  for (auto& [title, registration] : impl_->registrations) {
    if (registration.registry) {
      requests += registration.registry->TakeRequests();
    }
  }
  return requests;
}

intptr_t Runtime::Send(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Window* window = impl_->Find(hwnd);
  if (window == nullptr) {
    return 0;
  }
  switch (window->kind) {
    case WindowKind::Plain:
    case WindowKind::Page:
      return impl_->CallProc(hwnd, message, wParam, lParam);
    case WindowKind::Dialog: {
      intptr_t result = impl_->CallProc(hwnd, message, wParam, lParam);
      // Looked up again, as the handler may have erased or ended the dialog. A zero answer to
      // WM_CLOSE counts as unhandled and cancels; a nonzero one keeps the dialog open unless the
      // handler ended it.
      Window* dialog = impl_->Find(hwnd);
      if (message == WM_CLOSE && result == 0 && dialog != nullptr && !dialog->ended) {
        impl_->EndModal(hwnd, IDCANCEL);
      }
      return result;
    }
    case WindowKind::Sheet:
      if (message == WM_CLOSE) {
        impl_->QueryCancel(hwnd);
      }
      return 0;
    case WindowKind::MessageBox:
      if (message == WM_CLOSE) {
        impl_->EndModal(hwnd, IDCANCEL);
      }
      return 0;
  }
  return 0;
}

void Runtime::Post(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  impl_->queue.push_back(Message{hwnd, message, wParam, lParam});
}

void Runtime::PostQuit(int exitCode) {
  impl_->quitPending = true;
  impl_->quitCode = exitCode;
}

intptr_t Runtime::DefWindowProc(Hwnd hwnd, uint32_t message, uintptr_t /*wParam*/,
                                intptr_t /*lParam*/) {
  if (message != WM_CLOSE) {
    return 0;
  }
  Window* window = impl_->Find(hwnd);
  if (window == nullptr) {
    return 0;
  }
  if (window->kind == WindowKind::Dialog) {
    EndDialog(hwnd, IDCANCEL);
  } else if (window->kind == WindowKind::Plain) {
    DestroyWindow(hwnd);
  }
  return 0;
}

// RunModal puts a quit it takes back as pending, so a quit raised inside nested modal loops
// unwinds them one by one and still stops this loop.
int Runtime::RunMessageLoop() {
  while (RunOnce()) {
  }
  return impl_->quitCode;
}

bool Runtime::RunOnce() {
  if (!impl_->queue.empty()) {
    Message message = impl_->queue.front();
    // Taken off before delivery: the handler may open a modal window, whose loop would otherwise
    // deliver the same message again.
    impl_->queue.pop_front();
    Send(message.window, message.message, message.wParam, message.lParam);
    return true;
  }
  // Like the platform's queue, the quit request is taken once no posted message is left.
  if (impl_->quitPending) {
    impl_->quitPending = false;
    return false;
  }
  if (impl_->frontEnd == nullptr || !impl_->frontEnd->WaitForInput(*this)) {
    // The function returns true all the same; the quit is taken by a later call, after any
    // messages still queued.
    PostQuit(0);
  }
  return true;
}

int Runtime::MessageBox(Hwnd owner, std::u16string_view text, std::u16string_view caption,
                        uint32_t flags) {
  Window& box = impl_->New(WindowKind::MessageBox);
  box.title = caption;
  box.text = text;
  box.flags = flags;
  box.owner = owner;
  box.visible = true;
  Hwnd hwnd = box.hwnd;
  impl_->OpenModal(box);
  if (impl_->frontEnd != nullptr) {
    // Told after OpenModal, so the box is already what ActiveWindow returns.
    impl_->frontEnd->MessageBoxOpened(*this, hwnd);
  }
  impl_->RunModal(hwnd, IDCANCEL);
  Window* ended = impl_->Find(hwnd);
  int result = ended == nullptr ? IDCANCEL : static_cast<int>(ended->result);
  impl_->CloseModal(hwnd);
  impl_->Erase(hwnd);
  return result;
}

intptr_t Runtime::DialogBox(int templateId, Hwnd owner, WindowProc proc, intptr_t param) {
  const DialogTemplate* dialogTemplate = impl_->module.FindDialog(templateId);
  if (dialogTemplate == nullptr) {
    return -1;
  }
  Window& dialog = impl_->New(WindowKind::Dialog);
  dialog.title = dialogTemplate->caption;
  dialog.style = dialogTemplate->style;
  dialog.owner = owner;
  dialog.proc = std::make_shared<const WindowProc>(std::move(proc));
  dialog.visible = true;
  impl_->BuildControls(dialog, *dialogTemplate);
  Hwnd hwnd = dialog.hwnd;
  impl_->OpenModal(dialog);
  // Runs with the dialog already on the modal stack, so a box opened here lies above it, and an
  // EndDialog here makes RunModal return at once.
  impl_->CallProc(hwnd, WM_INITDIALOG, 0, param);
  impl_->RunModal(hwnd, IDCANCEL);
  Window* ended = impl_->Find(hwnd);
  intptr_t result = ended == nullptr ? IDCANCEL : ended->result;
  impl_->CloseModal(hwnd);
  impl_->CallProc(hwnd, WM_DESTROY, 0, 0);
  impl_->Erase(hwnd);
  return result;
}

void Runtime::EndDialog(Hwnd dialog, intptr_t result) {
  Window* window = impl_->Find(dialog);
  if (window == nullptr || window->kind != WindowKind::Dialog) {
    return;
  }
  impl_->EndModal(dialog, result);
}

std::vector<Hwnd> Runtime::WindowStack() const {
  std::vector<Hwnd> stack;
  for (const auto& [hwnd, window] : impl_->windows) {
    if (window->kind == WindowKind::Plain) {
      stack.push_back(hwnd);
    }
  }
  stack.insert(stack.end(), impl_->modalStack.begin(), impl_->modalStack.end());
  return stack;
}

Hwnd Runtime::ActiveWindow() const {
  if (!impl_->modalStack.empty()) {
    return impl_->modalStack.back();
  }
  Hwnd last = kNoWindow;
  for (const auto& [hwnd, window] : impl_->windows) {
    if (window->kind == WindowKind::Plain) {
      last = hwnd;
    }
  }
  return last;
}

void Runtime::Impl::InspectOwn(const Window& window, WindowState& state) const {
  state.hwnd = window.hwnd;
  state.kind = window.kind;
  state.className = window.className;
  state.title = window.title;
  state.owner = window.owner;
  state.visible = window.visible;
  state.enabled = self.IsWindowEnabled(window.hwnd);
  state.shell = window.shell;
  state.rect = window.rect;
  state.style = window.style;
  state.dialogTemplate = window.dialogTemplate;
  state.tabs.clear();
  state.pages.clear();
  state.currentPage = -1;
  state.sheetVersion = 0;
  if (window.sheet) {
    // Tabs come from the templates, so a page not created yet has its tab, while its entry in
    // pages is kNoWindow.
    for (const DialogTemplate* page : window.sheet->templates) {
      state.tabs.emplace_back(page->caption);
    }
    state.pages = window.sheet->pages;
    state.currentPage = window.sheet->current;
    state.sheetVersion = window.sheet->version;
  }
  state.iconId = window.iconId;
  state.text = window.text;
  state.flags = window.flags;
  state.revision = window.revision;
}

ControlState Runtime::Impl::InspectControl(const Control& control) {
  ControlState state = control.state;
  // The up-down keeps its position and range outside state, so they are added to the copy here.
  if (state.kind == ControlKind::UpDown) {
    state.position = control.upDown.position();
    state.low = control.upDown.low();
    state.high = control.upDown.high();
  }
  return state;
}

WindowState Runtime::Inspect(Hwnd hwnd) const {
  WindowState state{};
  const Window* window = impl_->Find(hwnd);
  if (window == nullptr) {
    return state;
  }
  impl_->InspectOwn(*window, state);
  state.controls.reserve(window->controls.size());
  for (const Control& control : window->controls) {
    state.controls.push_back(Impl::InspectControl(control));
  }
  return state;
}

// Brings a snapshot up to date in place. Window and control revisions are compared apart: if one
// of ten controls changed, just that one is copied. A different window or control count leads to a
// full Inspect.
void Runtime::Update(Hwnd hwnd, WindowState& state) const {
  const Window* window = impl_->Find(hwnd);
  if (window == nullptr || state.hwnd != hwnd || state.controls.size() != window->controls.size()) {
    state = Inspect(hwnd);
    return;
  }
  if (state.revision != window->revision) {
    impl_->InspectOwn(*window, state);
  }
  for (size_t i = 0; i < window->controls.size(); ++i) {
    const Control& control = window->controls[i];
    if (state.controls[i].revision != control.state.revision) {
      state.controls[i] = Impl::InspectControl(control);
    }
  }
}

}  // namespace ui
