#include "platform/ui/terminal/terminal_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "platform/text/utf.h"
#include "platform/ui/terminal/key_help.h"
#include "platform/ui/terminal/terminal_screen.h"
#include "platform/ui/terminal/terminal_signals.h"

namespace terminal {
namespace {

// How long a lone Esc waits for the rest of a sequence.
constexpr int kEscDelayMs = 50;

// F5 to F8 stand in for the terminal's trigger keys, in their order.
int TriggerCode(Key key) {
  static_assert(static_cast<size_t>(Key::F8) - static_cast<size_t>(Key::F5) + 1 ==
                ui::kTriggerKeyCodes.size());
  return ui::kTriggerKeyCodes[static_cast<size_t>(key) - static_cast<size_t>(Key::F5)];
}

// Gives -1 when no control can take the focus; Sync stores that as the focus index, and
// PressOnFocused then leaves the key to the view.
int FirstTabStop(const std::vector<ui::ControlState>& controls) {
  for (size_t i = 0; i < controls.size(); ++i) {
    if (IsTabStop(controls[i])) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The text without its last character, a surrogate pair counted as one.
std::u16string WithoutLastCharacter(std::u16string text) {
  const bool pair = text.size() >= 2 && text::IsSurrogatePair(text[text.size() - 2], text.back());
  text.resize(text.size() - (pair ? 2 : 1));
  return text;
}

// Adds `units` to a field's text as far as the field holds them, as the field does: what does
// not fit is dropped, and a character of two units never goes in half. True when any went in.
bool AddToField(std::u16string& text, std::u16string_view units) {
  const size_t before = text.size();
  while (!units.empty() && text.size() < ui::kEditTextLimit) {
    const size_t fits = std::min(units.size(), ui::kEditTextLimit - text.size());
    const bool cut = fits < units.size() && text::IsSurrogatePair(units[fits - 1], units[fits]);
    text.append(units.substr(0, cut ? fits - 1 : fits));
    units.remove_prefix(cut ? fits + 1 : fits);  // a pair cut in two goes whole
  }
  return text.size() != before;
}

// The control `step` places from `index` within its group, as the platform's dialog manager
// moves on an arrow key: a group runs from a control with WS_GROUP up to the next one, round
// the end of the template; without any the whole window is one group. Controls that cannot take
// the focus are passed over; -1 when no other control of the group can take it.
int GroupNeighbour(const std::vector<ui::ControlState>& controls, int index, int step) {
  const int count = static_cast<int>(controls.size());
  auto at = [&](int i) { return ((i % count) + count) % count; };
  auto startsGroup = [&](int i) {
    return (controls[static_cast<size_t>(at(i))].style & ui::WS_GROUP) != 0;
  };
  int first = index;
  for (int k = 0; k < count && !startsGroup(first); ++k) {
    --first;
  }
  int size = 1;
  while (size < count && !startsGroup(first + size)) {
    ++size;
  }
  const int from = at(index - first);  // its place within the group
  for (int k = 1; k < size; ++k) {
    const int next = at(first + ((from + k * step) % size + size) % size);
    if (IsTabStop(controls[static_cast<size_t>(next)])) {
      return next;
    }
  }
  return -1;
}

// Up, Left, Shift-Tab and PgUp go back; the other keys of a row go forward.
int Direction(Key key) {
  return key == Key::Up || key == Key::Left || key == Key::BackTab || key == Key::PageUp ? -1 : +1;
}

// A key for the active window's procedure: key down, then key up.
void PressKey(ui::Runtime& runtime, int code) {
  runtime.InputKeyDown(code);
  runtime.InputKeyUp(code);
}

void SelectNext(ui::Runtime& runtime, const ui::ControlState& list, int delta) {
  const int count = static_cast<int>(list.items.size());
  // With nothing selected, Down gives entry 0 and Up gives -1, which is refused below. The ends do
  // not wrap: from entry 2 of 3, Down gives 3 and nothing is sent.
  int next = list.selection < 0 ? (delta > 0 ? 0 : -1) : list.selection + delta;
  if (next < 0 || next >= count || next == list.selection) {
    return;
  }
  runtime.InputSelect(list.id, next);
}

}  // namespace

// Defined here and not in the header, where TerminalScreen and SignalPipe are only declared: the
// unique_ptr members need the complete types to destroy them.
TerminalFrontEnd::TerminalFrontEnd() = default;

TerminalFrontEnd::~TerminalFrontEnd() {
  // Left to themselves the members would go in reverse order of declaration, signals_ before
  // screen_. A SIGINT in between would then end the process by default handling with the terminal
  // still taken over.
  screen_.reset();  // the terminal first, then the signals
  signals_.reset();
}

bool TerminalFrontEnd::Usable(std::string* error) { return TerminalScreen::Usable(error); }

bool TerminalFrontEnd::Open() {
  if (screen_ != nullptr) {
    return true;
  }
  if (failed_) {
    return false;
  }
  failed_ = true;
  std::string error;
  if (!Usable(&error)) {
    std::fprintf(stderr, "skvset: %s\n", error.c_str());
    return false;
  }
  signals_ = std::make_unique<TerminalSignals>();
  if (!signals_->Open()) {
    std::fprintf(stderr, "skvset: cannot watch for signals: %s\n", std::strerror(errno));
    signals_.reset();
    return false;
  }
  screen_ = TerminalScreen::Open(&error);
  if (screen_ == nullptr) {
    std::fprintf(stderr, "skvset: %s\n", error.c_str());
    signals_.reset();
    return false;
  }
  failed_ = false;
  return true;
}

TerminalFrontEnd::Situation TerminalFrontEnd::Sync(ui::Runtime& runtime) {
  static const ui::WindowState kNone{};
  states_.Prune(runtime);
  for (auto it = focus_.begin(); it != focus_.end();) {
    it = runtime.IsWindow(it->first) ? std::next(it) : focus_.erase(it);
  }
  const ui::Hwnd active = runtime.ActiveWindow();
  const ui::WindowState* top = active == ui::kNoWindow ? &kNone : &states_.Get(runtime, active);
  if (top->kind == ui::WindowKind::Page) {
    top = &states_.Get(runtime, top->owner);
  }
  ui::Hwnd sheet = ui::kNoWindow;
  ui::Hwnd view = ui::kNoWindow;
  const ui::WindowState* sheetState = &kNone;
  const ui::WindowState* viewState = &kNone;
  const ui::WindowState* box = &kNone;
  switch (top->kind) {
    case ui::WindowKind::Sheet:
      sheet = top->hwnd;
      sheetState = top;
      if (top->currentPage >= 0 && top->currentPage < static_cast<int>(top->pages.size())) {
        view = top->pages[static_cast<size_t>(top->currentPage)];
      }
      if (view != ui::kNoWindow) {
        viewState = &states_.Get(runtime, view);
      }
      break;
    case ui::WindowKind::Dialog:
      view = top->hwnd;
      viewState = top;
      break;
    case ui::WindowKind::MessageBox:
      box = top;
      break;
    case ui::WindowKind::Plain:
    case ui::WindowKind::Page:
      break;
  }
  const Situation s{active, top->kind, sheet, *sheetState, view, *viewState, *box};
  if (s.view == ui::kNoWindow) {
    // A message box or the empty host window: no control of ours has the focus, but the help
    // box stays open over it.
    view_ = ViewState{.help = view_.help, .helpTop = view_.helpTop};
    return s;
  }
  if (s.sheet != ui::kNoWindow && s.view != lastPage_) {
    // A page that is shown (again) starts with the focus on its first tab stop.
    focus_.erase(s.view);
    lastPage_ = s.view;
  }
  const std::vector<ui::ControlState>& controls = s.viewState.controls;
  auto found = focus_.find(s.view);
  int index = found == focus_.end() ? -1 : found->second;
  if (index < 0 || index >= static_cast<int>(controls.size()) ||
      !IsTabStop(controls[static_cast<size_t>(index)])) {
    index = FirstTabStop(controls);
  }
  focus_[s.view] = index;
  if (view_.focusWindow != s.view) {
    view_.openList = -1;
  }
  if (view_.focusWindow != s.view || view_.focusIndex != index) {
    view_.selected = false;  // the focus went elsewhere without a Tab
  }
  view_.focusWindow = s.view;
  view_.focusIndex = index;
  if (view_.openList >= static_cast<int>(controls.size()) ||
      (view_.openList >= 0 &&
       (controls[static_cast<size_t>(view_.openList)].kind != ui::ControlKind::List ||
        !IsDrawn(controls[static_cast<size_t>(view_.openList)])))) {
    view_.openList = -1;
  }
  return s;
}

Frame TerminalFrontEnd::Draw(ui::Runtime& runtime, Grid& grid) {
  Frame frame = Redraw(runtime, grid.width(), grid.height());
  grid = canvas_.grid();
  return frame;
}

Frame TerminalFrontEnd::Redraw(ui::Runtime& runtime, int width, int height) {
  Sync(runtime);
  width_ = width;
  height_ = height;
  Frame frame = canvas_.Draw(runtime, view_, width, height, labels_, states_);
  view_.helpTop = frame.helpTop;
  return frame;
}

void TerminalFrontEnd::HandleEvent(ui::Runtime& runtime, const InputEvent& event) {
  if (width_ < kMinWidth || height_ < kMinHeight) {
    return;  // only the request for a larger window shows: nothing there to act on
  }
  if (event.key == Key::Mouse && (event.x >= width_ || event.y >= height_)) {
    return;
  }
  // The help box is the front-end's own: what lies below it is not looked at while it is open.
  static const ui::WindowState kNothing{};
  const Situation s = view_.help ? Situation{ui::kNoWindow, ui::WindowKind::Plain, ui::kNoWindow,
                                             kNothing,      ui::kNoWindow,         kNothing,
                                             kNothing}
                                 : Sync(runtime);
  KeyContext keys =
      KeysAt(view_, s.kind, s.box.flags, s.view == ui::kNoWindow ? nullptr : &s.viewState.controls);
  const KeyBinding* row = BindingFor(keys, event);
  if (row == nullptr && keys.openList) {
    // Any other key closes the open list, then acts as usual.
    view_.openList = -1;
    keys.openList = false;
    row = BindingFor(keys, event);
  }
  if (row != nullptr) {
    Act(runtime, s, row->action, event);
  }
}

void TerminalFrontEnd::Act(ui::Runtime& runtime, const Situation& s, KeyAction action,
                           const InputEvent& event) {
  switch (action) {
    case KeyAction::ScrollHelp:
      // Kept within its lines as the box is drawn.
      view_.helpTop = std::max(0, view_.helpTop + Direction(event.key));
      return;
    case KeyAction::CloseHelp:
      view_.help = false;
      return;
    case KeyAction::OpenHelp:
      view_.help = true;
      view_.helpTop = 0;
      return;
    case KeyAction::Click:
      return Click(runtime, s, event);
    case KeyAction::AnswerYes:
      runtime.InputAnswer(ui::IDYES);
      return;
    case KeyAction::AnswerNo:
      runtime.InputAnswer(ui::IDNO);
      return;
    case KeyAction::AnswerOk:
      runtime.InputAnswer(ui::IDOK);
      return;
    case KeyAction::Trigger:
      return PressKey(runtime, TriggerCode(event.key));
    case KeyAction::Paste:
      return Paste(runtime, s, event);
    case KeyAction::HostEscape:
      // The empty host window takes Esc as a key.
      if (s.active != ui::kNoWindow) {
        PressKey(runtime, ui::VK_ESCAPE);
      }
      return;
    case KeyAction::SelectEntry:
      return SelectEntry(runtime, s, event.key);
    case KeyAction::CloseList:
      view_.openList = -1;
      return;
    case KeyAction::OpenList:
      return OpenList(s);
    case KeyAction::Push:
      runtime.InputClick(Focused(s).id);
      return;
    case KeyAction::MoveInGroup:
      return MoveInGroup(s, event.key);
    case KeyAction::StepNumber:
      return StepNumber(runtime, s, event.key);
    case KeyAction::EndSelection:
      view_.selected = false;  // the caret moves; the insertion point stays at the end
      return;
    case KeyAction::Type:
      return Type(runtime, Focused(s), event);
    case KeyAction::Erase:
      return Erase(runtime, s);
    case KeyAction::MoveFocus:
      return MoveFocus(s, Direction(event.key));
    case KeyAction::TurnPage:
      return TurnPage(runtime, s, event.key);
    case KeyAction::Ok:
      runtime.InputOk();
      return;
    case KeyAction::Close:
      runtime.InputClose();
      return;
    case KeyAction::Signal:
      return;  // the terminal's signal keys never come here: Poll signals for them
  }
}

const ui::ControlState& TerminalFrontEnd::Focused(const Situation& s) const {
  return s.viewState.controls[static_cast<size_t>(view_.focusIndex)];
}

void TerminalFrontEnd::Paste(ui::Runtime& runtime, const Situation& s, const InputEvent& paste) {
  if (s.view != ui::kNoWindow && view_.focusIndex >= 0 &&
      Focused(s).kind == ui::ControlKind::Edit) {
    Type(runtime, Focused(s), paste);
  }
}

void TerminalFrontEnd::SelectEntry(ui::Runtime& runtime, const Situation& s, Key key) {
  const int list = view_.openList >= 0 ? view_.openList : view_.focusIndex;
  SelectNext(runtime, s.viewState.controls[static_cast<size_t>(list)], Direction(key));
}

void TerminalFrontEnd::OpenList(const Situation& s) {
  if (!Focused(s).items.empty()) {
    view_.openList = view_.focusIndex;  // a list without entries does not open
  }
}

void TerminalFrontEnd::MoveInGroup(const Situation& s, Key key) {
  // The dialog manager's move within the group; the control itself wants no arrows.
  const int next = GroupNeighbour(s.viewState.controls, view_.focusIndex, Direction(key));
  if (next >= 0) {
    MoveFocusTo(s, next);
  }
}

void TerminalFrontEnd::StepNumber(ui::Runtime& runtime, const Situation& s, Key key) {
  // The caret moves, which ends a selection; Up is the arrow that raises the number.
  view_.selected = false;
  Spin(runtime, s, UpDownOf(s.viewState.controls, view_.focusIndex), -Direction(key));
}

void TerminalFrontEnd::Erase(ui::Runtime& runtime, const Situation& s) {
  const ui::ControlState& field = Focused(s);
  if (field.text.empty()) {
    return;
  }
  // A selection goes whole.
  runtime.InputType(field.id, view_.selected ? std::u16string() : WithoutLastCharacter(field.text));
  view_.selected = false;
}

void TerminalFrontEnd::TurnPage(ui::Runtime& runtime, const Situation& s, Key key) {
  // Round from the last page to the first and back, as the real sheet's Ctrl+Tab goes.
  const int count = static_cast<int>(s.sheetState.tabs.size());
  if (count > 1) {
    const int step = Direction(key) < 0 ? count - 1 : 1;
    runtime.InputTab((s.sheetState.currentPage + step) % count);
  }
}

void TerminalFrontEnd::MoveFocus(const Situation& s, int step) {
  const std::vector<ui::ControlState>& controls = s.viewState.controls;
  const int count = static_cast<int>(controls.size());
  if (count == 0 || FirstTabStop(controls) < 0) {
    return;
  }
  int index = view_.focusIndex < 0 ? (step > 0 ? -1 : 0) : view_.focusIndex;
  for (int k = 0; k < count; ++k) {
    index = ((index + step) % count + count) % count;
    if (IsTabStop(controls[static_cast<size_t>(index)])) {
      break;
    }
  }
  MoveFocusTo(s, index);
}

void TerminalFrontEnd::MoveFocusTo(const Situation& s, int index) {
  // The dialog manager selects the text of a field it moves the focus to.
  Focus(s, index, s.viewState.controls[static_cast<size_t>(index)].kind == ui::ControlKind::Edit);
}

void TerminalFrontEnd::Focus(const Situation& s, int index, bool selected) {
  view_.focusIndex = index;
  view_.selected = selected;
  focus_[s.view] = index;
}

void TerminalFrontEnd::Spin(ui::Runtime& runtime, const Situation& s, int index, int delta) {
  const ui::ControlState& updown = s.viewState.controls[static_cast<size_t>(index)];
  if (updown.buddyIndex >= 0 &&
      IsTabStop(s.viewState.controls[static_cast<size_t>(updown.buddyIndex)])) {
    Focus(s, updown.buddyIndex, false);  // the number written in ends any selection
  }
  runtime.InputSpin(updown.id, delta);
}

void TerminalFrontEnd::Type(ui::Runtime& runtime, const ui::ControlState& field,
                            const InputEvent& first) {
  // What is typed replaces a selection.
  std::u16string text = view_.selected ? std::u16string() : field.text;
  bool changed = view_.selected && !field.text.empty();
  view_.selected = false;
  auto add = [&](const InputEvent& event) {
    if (event.key == Key::Paste) {
      changed = AddToField(text, event.text) || changed;
    } else if (text.size() + text::Utf16Length(event.ch) <= ui::kEditTextLimit) {
      text::AppendUtf16(text, event.ch);  // a key typed into a full field is dropped
      changed = true;
    }
  };
  add(first);
  // The text queued behind it (the rest of a paste, or keys typed faster than they are taken)
  // goes in with it: one change of the text for all.
  while (!events_.empty() &&
         (events_.front().key == Key::Text || events_.front().key == Key::Paste)) {
    add(events_.front());
    events_.pop_front();
  }
  if (changed) {
    runtime.InputType(field.id, text);
  }
}

void TerminalFrontEnd::Click(ui::Runtime& runtime, const Situation& s, const InputEvent& event) {
  if (event.button != 0 || !event.pressed) {
    return;
  }
  Grid scratch(width_, height_);
  Frame frame = Render(runtime, view_, scratch, labels_, states_);
  const Hit* hit = nullptr;
  for (auto it = frame.hits.rbegin(); it != frame.hits.rend(); ++it) {
    const CellRect& r = it->cells;
    if (event.x >= r.x && event.x < r.x + r.width && event.y >= r.y && event.y < r.y + r.height) {
      hit = &*it;
      break;
    }
  }
  if (view_.openList >= 0) {
    // A click while a list is open chooses an entry or just closes it.
    const int list = view_.openList;
    view_.openList = -1;
    if (hit != nullptr && hit->kind == HitKind::ListEntry) {
      const ui::ControlState& c = s.viewState.controls[static_cast<size_t>(list)];
      if (hit->value != c.selection) {
        runtime.InputSelect(c.id, hit->value);
      }
    }
    return;
  }
  if (hit == nullptr) {
    return;
  }
  switch (hit->kind) {
    case HitKind::Control: {
      if (s.view == ui::kNoWindow) {
        return;
      }
      const ui::ControlState& c = s.viewState.controls[static_cast<size_t>(hit->value)];
      if (IsTabStop(c)) {
        Focus(s, hit->value, false);  // a click in a field places the caret: no selection
      }
      if (c.kind == ui::ControlKind::Check || c.kind == ui::ControlKind::Button) {
        runtime.InputClick(c.id);
      } else if (c.kind == ui::ControlKind::List && !c.items.empty()) {
        view_.openList = hit->value;  // a list without entries does not open
      }
      return;
    }
    case HitKind::SpinUp:
    case HitKind::SpinDown:
      if (s.view != ui::kNoWindow) {
        Spin(runtime, s, hit->value, hit->kind == HitKind::SpinUp ? +1 : -1);
      }
      return;
    case HitKind::Tab:
      runtime.InputTab(hit->value);
      return;
    case HitKind::SheetOk:
      runtime.InputOk();
      return;
    case HitKind::SheetClose:
    case HitKind::DialogClose:
      runtime.InputClose();
      return;
    case HitKind::Answer:
      runtime.InputAnswer(hit->value);
      return;
    case HitKind::ListEntry:
      return;
  }
}

TerminalFrontEnd::Polled TerminalFrontEnd::Poll(ui::Runtime& runtime, int timeoutMs) {
  std::array<pollfd, 3> fds{};
  fds[0] = {signals_->fd(), POLLIN, 0};
  fds[1] = {runtime.ForegroundRequestFd(), POLLIN, 0};
  // Events not handled yet are enough to be getting on with; the rest waits in the terminal.
  fds[2] = {events_.empty() ? STDIN_FILENO : -1, POLLIN, 0};
  // What a wait elsewhere took from the signal descriptor is no longer shown there.
  const bool taken = signals_->Waiting();
  const int ready = taken ? 1 : poll(fds.data(), fds.size(), timeoutMs);
  if (ready < 0) {
    return errno == EINTR ? Polled::More : Polled::Gone;
  }
  if (ready == 0) {
    return Polled::TimedOut;
  }
  if (taken || (fds[0].revents & POLLIN) != 0) {
    const TerminalSignals::Arrived arrived = signals_->Take();
    if (arrived.resized) {
      screen_->Resize();
    }
    if (arrived.stopped) {
      screen_->Suspend();
      signals_->StopProcess();
    }
    if (arrived.continued) {
      screen_->Resume();
    }
    if (arrived.ending) {
      // The quit closes what is open on its way, a dialog as its Cancel would.
      runtime.PostQuit(0);
    }
    return Polled::Acted;  // redrawn at the next wait
  }
  if ((fds[1].revents & POLLIN) != 0) {
    // Brought forward by a second start: the whole screen again, and the bell.
    if (runtime.TakeForegroundRequests() > 0) {
      screen_->Repaint();
      screen_->Bell();
    }
    return Polled::Acted;
  }
  if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
    return Polled::More;
  }
  std::array<char, 4096> buffer;
  const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
    return Polled::More;
  }
  if (n <= 0) {
    return Polled::Gone;  // the terminal is gone
  }
  // A terminal hands over at most one byte less than this buffer at once (Linux's line
  // discipline holds 4095): a read that got less took all there was.
  drained_ = static_cast<size_t>(n) < buffer.size() - 1;
  const size_t kept = screen_->TakeSignalKeys(buffer.data(), static_cast<size_t>(n));
  decoded_.clear();
  decoder_.Feed(std::string_view(buffer.data(), kept), decoded_);
  events_.insert(events_.end(), std::make_move_iterator(decoded_.begin()),
                 std::make_move_iterator(decoded_.end()));
  // A signal key acts before the keys read with it, as the terminal's own signal did.
  return kept < static_cast<size_t>(n) ? Poll(runtime, 0) : Polled::More;
}

bool TerminalFrontEnd::WaitForInput(ui::Runtime& runtime) {
  if (!Open()) {
    return false;
  }
  // Between two events of one read: a signal first. After its last: whatever input has come
  // meanwhile, unless that read took all the terminal held; the wait below then sees a signal
  // or key that comes next.
  Polled polled = Polled::More;
  if (!events_.empty() || !drained_) {
    polled = Poll(runtime, 0);
  }
  if (polled == Polled::Acted || polled == Polled::Gone) {
    return polled == Polled::Acted;
  }
  if (events_.empty()) {
    // A frame once the input that came is taken in: a paste is drawn once, not per key.
    Redraw(runtime, screen_->width(), screen_->height());
    screen_->Show(canvas_.grid());
  }
  runtime.AnnounceWindows();
  while (events_.empty()) {
    const bool pending = decoder_.Pending();
    polled = Poll(runtime, pending ? kEscDelayMs : -1);
    if (polled == Polled::Acted || polled == Polled::Gone) {
      return polled == Polled::Acted;
    }
    if (polled == Polled::TimedOut && pending) {
      std::vector<InputEvent> decoded;
      decoder_.Timeout(decoded);
      events_.insert(events_.end(), decoded.begin(), decoded.end());
    }
  }
  // One event per wait: an input call may open a modal window whose loop waits again.
  InputEvent event = std::move(events_.front());
  events_.pop_front();
  HandleEvent(runtime, event);
  return true;
}

}  // namespace terminal
