#pragma once
// The full-screen terminal front-end: draws the runtime's windows and turns keys and clicks into
// the runtime's input calls.

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/key_map.h"
#include "platform/ui/terminal/keys.h"
#include "platform/ui/terminal/renderer.h"
#include "platform/ui/ui.h"

namespace terminal {

class TerminalScreen;
class TerminalSignals;

class TerminalFrontEnd : public ui::FrontEnd {
 public:
  TerminalFrontEnd();
  ~TerminalFrontEnd() override;

  // Whether the front-end can run here: standard input and output a terminal that can be
  // drawn on; false with the reason in `error`. The screen is UTF-8 whatever the locale: the
  // text is encoded here, and nothing drawing it asks the C library's locale.
  static bool Usable(std::string* error);
  // Takes over the terminal; false, with the reason on standard error, when that cannot be done.
  bool Open();

  bool WaitForInput(ui::Runtime& runtime) override;

  // One decoded key or click, as WaitForInput delivers it.
  void HandleEvent(ui::Runtime& runtime, const InputEvent& event);
  // Draws the screen as it stands into `grid`; clicks are then taken against this size.
  Frame Draw(ui::Runtime& runtime, Grid& grid);
  const ViewState& view() const { return view_; }

 private:
  // The window whose controls take the keys, and what lies around it. The states are the kept
  // ones (states_), as they stood at the Sync; an empty state where there is no such window.
  struct Situation {
    ui::Hwnd active;
    ui::WindowKind kind;
    ui::Hwnd sheet;  // the sheet when it is the active window
    const ui::WindowState& sheetState;
    ui::Hwnd view;  // the current page or the dialog
    const ui::WindowState& viewState;
    const ui::WindowState& box;  // the message box when one is active
  };
  enum class Polled { TimedOut, More, Acted, Gone };
  // One look at the signals, the requests to come forward and (when no event is left) the
  // terminal, waiting at most `timeoutMs` (-1: until one of them has something). More: input
  // was taken in, or there is reason to look again; Acted: a signal or request was acted on;
  // Gone: the terminal is.
  Polled Poll(ui::Runtime& runtime, int timeoutMs);
  Situation Sync(ui::Runtime& runtime);
  // Draws the screen as it stands into canvas_.
  Frame Redraw(ui::Runtime& runtime, int width, int height);
  // Runs the step of a key map row's action.
  void Act(ui::Runtime& runtime, const Situation& s, KeyAction action, const InputEvent& event);
  const ui::ControlState& Focused(const Situation& s) const;
  void Click(ui::Runtime& runtime, const Situation& s, const InputEvent& event);
  // A paste is text for the focused field, and nothing for any other control.
  void Paste(ui::Runtime& runtime, const Situation& s, const InputEvent& paste);
  // Typed or pasted text for the focused field, and all such text queued right behind it.
  void Type(ui::Runtime& runtime, const ui::ControlState& field, const InputEvent& first);
  // Steps of the key map's actions that take more than a line; a `key` gives the direction.
  void SelectEntry(ui::Runtime& runtime, const Situation& s, Key key);
  void OpenList(const Situation& s);
  void MoveInGroup(const Situation& s, Key key);
  void StepNumber(ui::Runtime& runtime, const Situation& s, Key key);
  void Erase(ui::Runtime& runtime, const Situation& s);
  void TurnPage(ui::Runtime& runtime, const Situation& s, Key key);
  // Tab's move; MoveFocusTo is the dialog manager's move to control `index`, by Tab or arrow.
  void MoveFocus(const Situation& s, int step);
  void MoveFocusTo(const Situation& s, int index);
  // Puts the focus on control `index` of the view, its text selected or not.
  void Focus(const Situation& s, int index, bool selected);
  void Spin(ui::Runtime& runtime, const Situation& s, int index, int delta);

  std::unique_ptr<TerminalScreen> screen_;
  Labels labels_;
  WindowStates states_;
  Canvas canvas_;
  std::unique_ptr<TerminalSignals> signals_;
  KeyDecoder decoder_;
  // Kept from read to read: the keys of a long paste without markers are not allocated anew.
  std::vector<InputEvent> decoded_;
  std::deque<InputEvent> events_;
  ViewState view_;
  std::map<ui::Hwnd, int> focus_;  // per page or dialog: the focused control's index
  ui::Hwnd lastPage_ = ui::kNoWindow;
  // The last read took all the terminal held: no look for more input is due before the frame.
  bool drained_ = true;
  int width_ = 80;
  int height_ = 24;
  bool failed_ = false;
};

}  // namespace terminal
