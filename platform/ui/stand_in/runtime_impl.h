#pragma once
// The runtime's private state, shared by its source files.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/ui.h"
#include "platform/ui/updown.h"

namespace ui {

struct Control {
  ControlState state;
  UpDown upDown;  // ControlKind::UpDown only
};

struct SheetData {
  std::vector<PageSpec> specs;  // copied: the caller's table need not outlive the call
  std::vector<const DialogTemplate*> templates;
  std::vector<Hwnd> pages;
  int current = -1;
  intptr_t version = 0;
};

struct Window {
  Hwnd hwnd = kNoWindow;
  WindowKind kind = WindowKind::Plain;
  std::u16string className;
  std::u16string title;
  uint32_t style = 0;
  Rect rect{0, 0, 0, 0};
  Hwnd owner = kNoWindow;  // modal windows: owner; pages: the sheet
  // Shared so that a procedure that destroys its own window is not destroyed while it runs.
  std::shared_ptr<const WindowProc> proc;
  bool visible = false;
  int disabledBy = 0;  // modal windows open over it
  ShellFlags shell;
  const DialogTemplate* dialogTemplate = nullptr;
  std::vector<Control> controls;
  std::unique_ptr<SheetData> sheet;
  std::u16string text;  // message box
  uint32_t flags = 0;   // message box
  int iconId = 0;
  bool ended = false;  // modal windows: its loop is to end
  intptr_t result = 0;
  uint64_t revision = 0;  // of what Inspect shows of the window itself (WindowState::revision)
};

struct Registration {
  std::unique_ptr<kernel::WindowRegistry> registry;  // null where the folder refused it
  int windows = 0;                                   // local windows bearing the title
  bool announced = false;
};

struct Runtime::Impl final : InputWindows {
  Impl(Runtime& self, const Module& module) : self(self), module(module) {}

  Runtime& self;
  const Module& module;
  FrontEnd* frontEnd = nullptr;
  std::map<Hwnd, std::unique_ptr<Window>> windows;  // in creation order
  Hwnd nextHwnd = 1;
  std::deque<Message> queue;
  bool quitPending = false;
  int quitCode = 0;
  std::vector<Hwnd> modalStack;  // bottom first
  Hwnd foreground = kNoWindow;
  ShellFlags scratchShell;  // Shell() of a window that does not exist

  const kernel::ObjectFolder* objectFolder = nullptr;
  std::map<std::u16string, Registration> registrations;
  std::vector<std::u16string> remoteTitles;  // remote handle i | kRemoteBit
  uint64_t revisions = 0;                    // the last revision given out

  static constexpr Hwnd kRemoteBit = 0x80000000u;

  Window* Find(Hwnd hwnd) const;
  Window& New(WindowKind kind);
  // Every change of what Inspect shows gives the window or control a new revision, so that a
  // front-end copies again only what changed (Update).
  void Touch(Window& window) { window.revision = ++revisions; }
  void Touch(Control& control) { control.state.revision = ++revisions; }
  // A modal window opening or closing over `owner` changes whether its windows are enabled.
  void TouchEnabled(Hwnd owner);
  // The state of the window itself, without its controls; a control's state.
  void InspectOwn(const Window& window, WindowState& state) const;
  static ControlState InspectControl(const Control& control);
  void Erase(Hwnd hwnd);
  Hwnd TopLevel(Hwnd hwnd) const;
  void Register(const Window& window);
  void Unregister(const Window& window);
  void AnnounceWindows();

  intptr_t CallProc(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
  intptr_t Notify(Hwnd page, int32_t code);

  // Modal windows: Open pushes it, disables the owner's top-level window and deactivates the
  // sheet it covers; Close undoes that. RunModal runs the loop until the window ends, ending it
  // with `quitResult` when it takes the quit request (a dialog is first sent its close request)
  // and passing the request on.
  void OpenModal(Window& window);
  void CloseModal(Hwnd hwnd);
  void RunModal(Hwnd hwnd, intptr_t quitResult);
  void EndModal(Hwnd hwnd, intptr_t result);
  void ActivateCoveredSheet(Hwnd owner, uintptr_t state);

  // Controls.
  void BuildControls(Window& window, const DialogTemplate& dialog);
  Control& ControlOf(const char* function, Hwnd dialog, int id) const;
  // ControlOf for an operation that changes the control.
  Control& Changing(const char* function, Hwnd dialog, int id);
  Control* FindControl(Hwnd dialog, int id) const;

  // Sheet.
  Hwnd CreatePage(Hwnd sheet, int index);
  void ShowPage(Hwnd sheet, int index);
  bool ChangePage(Hwnd sheet, int index);
  bool ApplyAll(Hwnd sheet);
  void QueryCancel(Hwnd sheet);

  // Input: what the gate asks of the windows, and the keys and ends it lets through.
  std::optional<WindowKind> KindOf(Hwnd window) const override;
  Hwnd CurrentPage(Hwnd sheet) const override;
  size_t PageCount(Hwnd sheet) const override;
  std::optional<ControlFacts> FactsOf(Hwnd dialog, int id) const override;
  bool Answered(Hwnd box) const override;
  bool HasButton(Hwnd box, int answer) const override;
  // A key's press or release (`message`) to the target.
  bool InputKey(uint32_t message, int keyCode);
  // OK (IDOK) or close (IDCANCEL): the sheet applies or is asked to cancel, a dialog is sent
  // the button's command.
  bool InputEnd(int button);
  InputGate gate{self, *this};
};

}  // namespace ui
