#pragma once
// Which window a front-end's input reaches, the same on every backend: the active window, unless
// a message box is open or a modal window it owns disables it; for keys and controls the sheet's
// current page in place of the sheet; a shown control of the kind the input is for. When input
// reaches nothing the gate keeps the reason, so that a script reads the same errors everywhere.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace ui {

// The reasons; a front-end gives some of them for what it refuses itself.
namespace input_rules {
inline constexpr std::string_view kNoWindow = "no window is open";
inline constexpr std::string_view kMessageBoxOpen = "a message box is open";
inline constexpr std::string_view kDisabled = "the window is disabled";
inline constexpr std::string_view kNoDialogOrPage = "no dialog or page is active";
inline constexpr std::string_view kNoSheet = "no property sheet is active";
inline constexpr std::string_view kNoSheetOrDialog = "no property sheet or dialog is active";
inline constexpr std::string_view kNoMessageBox = "no message box is open";
inline constexpr std::string_view kAnswered = "the message box has been answered";
inline constexpr std::string_view kNoDirection = "a spin needs a direction";
}  // namespace input_rules

// What the gate asks of a backend's windows beyond the runtime's interface.
class InputWindows {
 public:
  struct ControlFacts {
    ControlKind kind;
    bool visible;
  };
  virtual std::optional<WindowKind> KindOf(Hwnd window) const = 0;  // nullopt: no such window
  virtual Hwnd CurrentPage(Hwnd sheet) const = 0;
  virtual size_t PageCount(Hwnd sheet) const = 0;
  virtual std::optional<ControlFacts> FactsOf(Hwnd dialog, int id) const = 0;  // nullopt: none
  virtual bool Answered(Hwnd box) const = 0;
  virtual bool HasButton(Hwnd box, int answer) const = 0;

 protected:
  ~InputWindows() = default;
};

class InputGate {
 public:
  InputGate(const Runtime& runtime, const InputWindows& windows)
      : runtime_(runtime), windows_(windows) {}

  // Each gives the window the input goes to, or kNoWindow, having kept the reason.
  Hwnd Click(int id);  // a check box takes a click as a button does
  Hwnd Select(int id, int position);
  Hwnd Type(int id, size_t units);
  Hwnd Spin(int id, int delta);
  Hwnd Key(int keyCode);
  Hwnd Tab(int page);       // the sheet
  Hwnd End();               // the sheet or the dialog that OK or close is for
  Hwnd Answer(int answer);  // the message box
  const std::string& LastError() const { return lastError_; }

 private:
  Hwnd Refuse(std::string_view reason);
  Hwnd Active();
  Hwnd Target();
  Hwnd ControlTarget(int id, ControlKind kind);

  const Runtime& runtime_;
  const InputWindows& windows_;
  std::string lastError_;
};

}  // namespace ui
