#pragma once
// The windowing runtime the pages are written against: windows with procedures, one message
// queue, modal loops, dialogs from templates with controls addressed by ID, the property sheet
// and message boxes. Front-ends (terminal, script, tests) feed input through the Input calls
// and read what to show through Inspect; the pages cannot tell them apart.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"

namespace ui {

using Hwnd = uint32_t;  // 0 = no window
inline constexpr Hwnd kNoWindow = 0;

// Messages.
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_CANCELMODE = 0x001F;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_VSCROLL = 0x0115;
inline constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE: wParam.
inline constexpr uintptr_t WA_INACTIVE = 0;
inline constexpr uintptr_t WA_ACTIVE = 1;

// WM_COMMAND: wParam = MakeWParam(control id, notification code), lParam = 0.
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t CBN_SELCHANGE = 1;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// WM_VSCROLL: wParam = MakeWParam(scroll code, position), lParam = the up-down control's ID.
inline constexpr uint16_t SB_THUMBPOSITION = 4;
inline constexpr uint16_t SB_ENDSCROLL = 8;

// WM_NOTIFY: lParam points at a NotifyHeader.
struct NotifyHeader {
  Hwnd from;
  uintptr_t idFrom;
  int32_t code;
};
inline constexpr int32_t PSN_SETACTIVE = -200;
inline constexpr int32_t PSN_KILLACTIVE = -201;
inline constexpr int32_t PSN_APPLY = -202;
inline constexpr int32_t PSN_QUERYCANCEL = -209;
inline constexpr intptr_t PSNRET_NOERROR = 0;
inline constexpr intptr_t PSNRET_INVALID_NOCHANGEPAGE = 2;

// Message box flags.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;

// Property sheet.
inline constexpr uint32_t PSH_PROPSHEETPAGE = 0x0008;
inline constexpr uint32_t PSH_USEICONID = 0x0004;
inline constexpr uint32_t PSH_USECALLBACK = 0x0100;
inline constexpr uint32_t PSH_MAXIMIZE = 0x2000;
inline constexpr uint32_t PSCB_PRECREATE = 2;
inline constexpr uint32_t PSCB_GETVERSION = 3;

// Virtual key codes the runtime itself knows.
inline constexpr int VK_ESCAPE = 27;
// The key codes of the terminal's four trigger keys.
inline constexpr std::array<int, 4> kTriggerKeyCodes = {229, 230, 233, 234};

constexpr uintptr_t MakeWParam(uint16_t low, uint16_t high) {
  return static_cast<uintptr_t>(low) | (static_cast<uintptr_t>(high) << 16);
}
constexpr uint16_t LowWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HighWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }

class Runtime;

// The procedure of a window, dialog or page. For a dialog or page the result is the message's
// answer: for WM_NOTIFY the notification's result (PSN_KILLACTIVE nonzero refuses the change,
// PSN_APPLY PSNRET_INVALID_NOCHANGEPAGE stays, PSN_QUERYCANCEL nonzero refuses the cancel).
using WindowProc =
    std::function<intptr_t(Hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)>;

struct Message {
  Hwnd window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect&) const = default;
};

// What the shell stand-in records on a window.
struct ShellFlags {
  // The full-screen flag that hides the task bar, which a front-end draws while no window has it.
  static constexpr uint32_t kHideTaskBar = 0x2;

  uint32_t initDialog = 0;  // flags of the last dialog-initialisation request
  uint32_t fullScreen = 0;  // every full-screen request's flags, or-ed together

  bool HidesTaskBar() const { return (fullScreen & kHideTaskBar) != 0; }
  bool operator==(const ShellFlags&) const = default;
};

enum class WindowKind : uint8_t { Plain, Sheet, Page, Dialog, MessageBox };

// The most characters (UTF-16 units) a user can type into an edit field, as the platform's own
// edit control takes; the runtime refuses a longer text.
inline constexpr size_t kEditTextLimit = 32767;

// One control of a dialog or page as it stands now.
struct ControlState {
  int id;
  ControlKind kind;
  uint32_t style;
  Rect rect;  // dialog units, after any move
  bool visible;
  std::u16string text;  // label, static text, edit text
  bool checked = false;
  std::vector<std::u16string> items;  // lists
  int selection = -1;                 // lists: -1 = none
  int position = 0;                   // up-down
  int low = 0, high = 100;            // up-down range
  int buddyIndex = -1;                // up-down: index of its field in `controls`
  int iconId = 0;
  // Raised whenever anything above changes, so that two states of a control with the same
  // revision are equal; 0 where the runtime does not keep one (always taken as changed).
  uint64_t revision = 0;
  bool operator==(const ControlState&) const = default;
};

// Everything a front-end needs to draw or print a window.
struct WindowState {
  Hwnd hwnd;
  WindowKind kind;
  std::u16string className;
  std::u16string title;  // caption
  Hwnd owner;            // the owner window (modal windows), or the parent sheet (pages)
  bool visible;
  bool enabled;
  ShellFlags shell;
  Rect rect;           // pixels, Plain windows only
  uint32_t style = 0;  // for a sheet, its template style as the pre-create callback left it
  // Dialogs and pages.
  const DialogTemplate* dialogTemplate = nullptr;
  std::vector<ControlState> controls;  // template order
  // Sheets.
  std::vector<std::u16string> tabs;
  std::vector<Hwnd> pages;  // kNoWindow for pages not created yet
  int currentPage = -1;
  int iconId = 0;
  intptr_t sheetVersion = 0;  // the sheet callback's answer to the version query
  // Message boxes.
  std::u16string text;
  uint32_t flags = 0;
  // The window's own revision, as a control's: everything above but `controls`.
  uint64_t revision = 0;
  bool operator==(const WindowState&) const = default;
};

// The page table entry of a property sheet.
struct PageSpec {
  uint32_t size;  // 40, the record's size on the terminal
  uint32_t flags;
  const Module* instance;
  int templateId;
  const void* icon;
  const char16_t* title;
  WindowProc proc;
  intptr_t param;
  const void* callback;
  uint32_t* refCount;
};

using SheetCallback = std::function<intptr_t(Hwnd, uint32_t message, intptr_t param)>;

struct SheetHeader {
  uint32_t size;  // 40
  uint32_t flags;
  Hwnd parent;
  const Module* instance;
  int iconId;
  const char16_t* caption;
  uint32_t pageCount;
  uint32_t startPage;
  const PageSpec* pages;
  SheetCallback callback;
};

// A front-end: the runtime asks it for input whenever its queue is empty.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Waits for the user's next action and delivers it through the runtime's Input calls (or
  // returns having delivered nothing, for example after a redraw). Returns false when no input
  // will ever come again; the runtime then posts the quit request.
  virtual bool WaitForInput(Runtime& runtime) = 0;
  // A message box has just opened (the script front-end prints it).
  virtual void MessageBoxOpened(Runtime& /*runtime*/, Hwnd /*box*/) {}
};

class Runtime {
 public:
  explicit Runtime(const Module& module);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const Module& module() const;
  void SetFrontEnd(FrontEnd* frontEnd);

  // ---- Windows
  struct WindowSpec {
    std::u16string className;
    std::u16string title;
    uint32_t style = 0;
    Rect rect{0, 0, 0, 0};  // pixels
    Hwnd owner = kNoWindow;
    WindowProc proc;
  };
  // Creates a plain top-level window and sends it WM_CREATE; a result of -1 destroys it again
  // and returns kNoWindow.
  Hwnd CreateWindow(const WindowSpec& windowSpec);
  // Sends WM_DESTROY to a plain window and removes it.
  void DestroyWindow(Hwnd hwnd);
  bool IsWindow(Hwnd hwnd) const;
  Hwnd GetParent(Hwnd hwnd) const;  // a page's sheet, a modal window's owner
  void ShowWindow(Hwnd hwnd, bool show);
  bool IsWindowEnabled(Hwnd hwnd) const;  // false while a modal window it owns is open
  Rect GetWindowRect(Hwnd hwnd) const;
  void MoveWindow(Hwnd hwnd, Rect rect);
  void SetForegroundWindow(Hwnd hwnd);
  Hwnd GetForegroundWindow() const;
  // The first visible top-level window whose title equals `title`, of any class; in another
  // process too where the backend can see them (a stand-in backend: RuntimeBackend).
  Hwnd FindWindow(std::u16string_view title) const;
  ShellFlags& Shell(Hwnd hwnd);  // recorded by the shell stand-in

  // Lets other processes find the top-level windows made since the last call (FindWindow). A
  // front-end calls it before it waits for input, once the frame is out.
  void AnnounceWindows();
  // Another process's request to bring a window of this one forward (see SetForegroundWindow).
  int ForegroundRequestFd() const;  // readable when another process asked; -1 when none
  int TakeForegroundRequests();     // requests that arrived since the last call

  intptr_t Send(Hwnd hwnd, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  void Post(Hwnd hwnd, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  void PostQuit(int exitCode);
  // The default handling of a plain window's messages (its result).
  intptr_t DefWindowProc(Hwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

  // The main loop: dispatches until the quit request; returns its code.
  int RunMessageLoop();
  // One step: dispatches one queued message, or asks the front-end for input when the queue
  // is empty. Returns false once the quit request has been taken.
  bool RunOnce();

  // ---- Modal windows. Each runs its own loop over the same queue; the owner's top-level
  // window is disabled while it is open. A quit request ends the loop and is passed on.
  int MessageBox(Hwnd owner, std::u16string_view text, std::u16string_view caption, uint32_t flags);
  // Creates the dialog from template `templateId` of the module, sends WM_INITDIALOG with
  // `param` and runs it until EndDialog; returns EndDialog's result (-1 without a template).
  intptr_t DialogBox(int templateId, Hwnd owner, WindowProc proc, intptr_t param);
  void EndDialog(Hwnd dialog, intptr_t result);
  // Runs the sheet until it closes; returns 1 when closed by OK, 0 otherwise.
  intptr_t PropertySheet(const SheetHeader& header);

  // ---- Controls of a dialog or page, by ID. An ID the template does not have is a
  // programming error: the runtime reports it and aborts.
  bool HasControl(Hwnd dialog, int id) const;
  void ShowControl(Hwnd dialog, int id, bool show);
  bool IsControlVisible(Hwnd dialog, int id) const;
  void CheckButton(Hwnd dialog, int id, bool checked);
  bool IsButtonChecked(Hwnd dialog, int id) const;
  void ListReset(Hwnd dialog, int id);
  int ListAppend(Hwnd dialog, int id, std::u16string_view text);  // returns the new position
  void ListSelect(Hwnd dialog, int id, int position);  // beyond the list or -1: no selection
  // Selects the first entry whose text begins with `text`; returns its position or -1 (the
  // selection is then unchanged).
  int ListSelectString(Hwnd dialog, int id, std::u16string_view text);
  int ListSelection(Hwnd dialog, int id) const;  // -1 = none
  int ListCount(Hwnd dialog, int id) const;
  void SetText(Hwnd dialog, int id, std::u16string_view text);
  std::u16string GetText(Hwnd dialog, int id) const;
  // Up-down controls: see updown.h for the rules.
  void SetUpDownRange(Hwnd dialog, int id, int low, int high);
  void SetUpDownPos(Hwnd dialog, int id, int position);
  int GetUpDownPos(Hwnd dialog, int id);
  Point ControlTopLeft(Hwnd dialog, int id) const;  // dialog units, the page's coordinates
  void MoveControl(Hwnd dialog, int id, Point topLeft);

  // ---- Input, as a front-end delivers it to the active window (the topmost modal window,
  // or the sheet's current page). Each returns false, doing nothing, when it does not fit
  // what is open (no such control, a message box open, a disabled window, ...);
  // LastInputError() then says why.
  bool InputClick(int controlId);                           // a check box toggles, then BN_CLICKED
  bool InputSelect(int controlId, int position);            // the selection, then CBN_SELCHANGE
  bool InputType(int controlId, std::u16string_view text);  // replaces the field's text
  bool InputSpin(int controlId, int delta);                 // +1 up, -1 down: two WM_VSCROLL
  bool InputKeyDown(int keyCode);
  bool InputKeyUp(int keyCode);
  bool InputTab(int page);       // a tap on the sheet's tab `page`
  bool InputOk();                // the sheet's OK; in a dialog the command IDOK
  bool InputClose();             // the sheet's close button; in a dialog the command IDCANCEL
  bool InputAnswer(int answer);  // IDOK, IDYES or IDNO to the open message box
  const std::string& LastInputError() const;

  // ---- What a front-end shows.
  // Modal windows from the bottom (the host window) to the top (the active one).
  std::vector<Hwnd> WindowStack() const;
  Hwnd ActiveWindow() const;  // top of WindowStack
  WindowState Inspect(Hwnd hwnd) const;
  // Brings `state`, an earlier Inspect of the same window, up to date, copying only what changed
  // since (by the revisions); a state of another window is inspected anew.
  void Update(Hwnd hwnd, WindowState& state) const;

 private:
  struct Impl;
  friend struct RuntimeBackend;  // what one backend offers beyond this interface
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
