#pragma once
// The Windows runtime's private state: a table from the runtime's window handles to the
// platform's, what the runtime records on each window, and the modal windows open now.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/input_gate.h"
#include "platform/ui/win32/windows_api.h"

namespace ui {

// What a page or dialog procedure needs from its creation on.
struct DialogRecord {
  WindowProc proc;
  const DialogTemplate* dialogTemplate = nullptr;
  WindowKind kind = WindowKind::Dialog;
  Hwnd owner = kNoWindow;
  intptr_t param = 0;              // a dialog's creation parameter
  const PageSpec* page = nullptr;  // a page's entry of the page table
  int index = -1;                  // a page's position in the sheet
  std::vector<uint32_t> bytes;     // the template as the dialog manager reads it
};

struct Entry {
  HWND hwnd = nullptr;
  WindowKind kind = WindowKind::Plain;
  bool foreign = false;  // another process's window, found by its title
  Hwnd owner = kNoWindow;
  std::shared_ptr<const WindowProc> proc;
  const DialogTemplate* dialogTemplate = nullptr;
  ShellFlags shell;
  std::u16string className;
  // Message boxes.
  std::u16string text;
  uint32_t flags = 0;
  bool answered = false;
  bool ended = false;  // dialogs: EndDialog was called
};

struct SheetRecord {
  Hwnd hwnd = kNoWindow;
  SheetCallback callback;
  std::vector<DialogRecord> pages;
  std::vector<Hwnd> created;
  uint32_t style = 0;  // the sheet's template style as the pre-create callback left it
  intptr_t version = 0;
  int iconId = 0;
  WNDPROC sheetProc = nullptr;  // the sheet's own procedure, under the runtime's
};

struct PendingBox {
  std::u16string text;
  std::u16string caption;
  uint32_t flags;
  Hwnd owner;
};

struct Runtime::Impl final : InputWindows {
  Impl(Runtime& self, const Module& module) : self(self), module(module) {}

  static thread_local Impl* current;

  Runtime& self;
  const Module& module;
  FrontEnd* frontEnd = nullptr;
  HWND inputWindow = nullptr;  // receives the timer that asks the front-end for input

  std::vector<Entry> entries;  // Hwnd = index + 1; an erased entry keeps hwnd null
  std::map<HWND, Hwnd> handles;
  std::vector<Hwnd> modalStack;
  std::vector<SheetRecord*> sheets;  // open sheets, innermost last
  ShellFlags scratchShell;

  // A plain window being created, until its first message arrives.
  const WindowSpec* creating = nullptr;
  // A message box being opened, until the hook sees it.
  const PendingBox* pendingBox = nullptr;
  HHOOK messageHook = nullptr;  // the thread's messages as its loops take them
  // The platform's parameters of the message being dispatched to a plain window, for
  // DefWindowProc after translation.
  struct Dispatch {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Dispatch> dispatching;

  Entry* Find(Hwnd hwnd);
  const Entry* Find(Hwnd hwnd) const;
  HWND Real(Hwnd hwnd) const;
  Hwnd Ours(HWND hwnd) const;  // kNoWindow for windows the table lacks
  Hwnd Add(HWND hwnd, WindowKind kind);
  void Erase(HWND hwnd);
  void PopModal(Hwnd hwnd);
  SheetRecord* FindSheet(Hwnd hwnd) const;  // the open sheet with that handle, or nullptr

  // Procedures of the runtime's windows; each translates the platform's message into the
  // runtime's and calls the window's procedure.
  static LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR DialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                               DialogRecord* created);
  static LRESULT CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static int CALLBACK SheetCallbackProc(HWND hwnd, UINT message, LPARAM lParam);
  static LRESULT CALLBACK InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MessageHook(int code, WPARAM wParam, LPARAM lParam);
  bool TakePageKey(const MSG& msg);
  static void FocusShownPage(HWND sheet);
  void MapTriggerKey(MSG& msg);

  intptr_t CallDialog(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void SheetInitialized(HWND sheet);
  void GivePagesTheirSize(HWND sheet, HWND firstPage, const SheetRecord& record);
  void DialogCreated(HWND hwnd, DialogRecord& record);
  void SetIcons(HWND dialog, const DialogTemplate& dialogTemplate);
  HICON Icon(int id);
  std::map<int, HICON> icons;

  // Controls.
  HWND ControlOf(const char* function, Hwnd dialog, int id) const;
  const ControlTemplate* TemplateItem(Hwnd dialog, int id) const;

  // Input: what the gate asks of the windows, the control it let input through to, and the
  // sheet's or dialog's OK and close.
  std::optional<WindowKind> KindOf(Hwnd window) const override;
  Hwnd CurrentPage(Hwnd sheet) const override;
  size_t PageCount(Hwnd sheet) const override;
  std::optional<ControlFacts> FactsOf(Hwnd dialog, int id) const override;
  bool Answered(Hwnd box) const override;
  bool HasButton(Hwnd box, int answer) const override;
  HWND InputControl(Hwnd target, int id) const;
  bool InputEnd(int button);
  InputGate gate{self, *this};
};

}  // namespace ui
