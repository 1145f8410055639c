#include "platform/ui/script/script_front_end.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/script/script_io.h"
#include "platform/ui/script/script_text.h"

namespace script {
namespace {

// A window that keeps refusing to close is given up on, so a script always ends.
constexpr int kMaxCloseAttempts = 3;

// The longest command line; the rest of a longer one is passed over unread into memory.
constexpr size_t kMaxLineBytes = 131072;

// Reads one line, without its LF and a CR before it, keeping at most one byte more than
// kMaxLineBytes so that a longer line can be told; false at the end of input.
bool ReadLine(ScriptIo& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  int c = in.ReadByte();
  if (c == EOF) {
    return false;
  }
  for (; c != EOF && c != '\n'; c = in.ReadByte()) {
    if (line.size() <= kMaxLineBytes) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  tooLong = tooLong || line.size() > kMaxLineBytes;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  return text;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) {
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) {
      ++i;
    }
    if (i > start) {
      words.push_back(text.substr(start, i - start));
    }
  }
  return words;
}

// Decimal digits only; no sign, no blanks.
std::optional<int> ParseNumber(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

const char* KindName(ui::ControlKind kind) {
  switch (kind) {
    case ui::ControlKind::Check:
      return "check";
    case ui::ControlKind::Button:
      return "button";
    case ui::ControlKind::List:
      return "list";
    case ui::ControlKind::Edit:
      return "edit";
    case ui::ControlKind::UpDown:
      return "updown";
    case ui::ControlKind::Static:
      return "static";
    case ui::ControlKind::Icon:
      return "icon";
  }
  return "?";
}

bool HasYesNo(uint32_t flags) { return (flags & 0x0F) == ui::MB_YESNO; }

struct CommandSpec {
  std::string_view name;
  size_t arguments;
  std::string_view usage;
};

constexpr std::array kCommands{
    CommandSpec{"tab", 1, "tab N"},
    CommandSpec{"click", 1, "click ID"},
    CommandSpec{"select", 2, "select ID POS"},
    CommandSpec{"type", 2, "type ID TEXT"},
    CommandSpec{"spin", 2, "spin ID up|down"},
    CommandSpec{"key", 1, "key CODE"},
    CommandSpec{"keydown", 1, "keydown CODE"},
    CommandSpec{"keyup", 1, "keyup CODE"},
    CommandSpec{"ok", 0, "ok"},
    CommandSpec{"close", 0, "close"},
    CommandSpec{"answer", 1, "answer yes|no|ok"},
    CommandSpec{"show", 0, "show"},
};

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : kCommands) {
    if (command.name == name) {
      return &command;
    }
  }
  return nullptr;
}

std::string NotANumber(std::string_view word) {
  return "not a number: \"" + std::string(word) + "\"";
}

class FileIo final : public ScriptIo {
 public:
  FileIo(std::FILE* in, std::FILE* out, std::FILE* err, const std::function<bool()>& stopRequested)
      : in_(in), out_(out), err_(err), stopRequested_(stopRequested) {}

  // A read broken off by a signal goes on, unless the signal ends the program.
  int ReadByte() override {
    for (;;) {
      const int c = std::getc(in_);
      if (c != EOF || !std::ferror(in_) || errno != EINTR) {
        return c;
      }
      std::clearerr(in_);
      if (stopRequested_ && stopRequested_()) {
        return EOF;
      }
    }
  }
  void Write(std::string_view text) override { Put(out_, text); }
  void WriteError(std::string_view text) override { Put(err_, text); }

 private:
  static void Put(std::FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
  }

  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  const std::function<bool()>& stopRequested_;
};

}  // namespace

ScriptFrontEnd::ScriptFrontEnd(std::FILE* in, std::FILE* out, std::FILE* err,
                               std::function<bool()> stopRequested)
    : stopRequested_(std::move(stopRequested)),
      io_(std::make_unique<FileIo>(in, out, err, stopRequested_)) {}

ScriptFrontEnd::~ScriptFrontEnd() = default;

bool ScriptFrontEnd::WaitForInput(ui::Runtime& runtime) {
  std::string line;
  while (!inputEnded_) {
    bool tooLong = false;
    const bool read = !Stopped() && ReadLine(*io_, line, tooLong);
    if (Stopped()) {
      // The quit closes what is open on its way, a dialog by its close request.
      runtime.PostQuit(0);
      return true;
    }
    if (!read) {
      inputEnded_ = true;
      break;
    }
    ++lineNumber_;
    if (tooLong) {
      io_->WriteError("error line " + std::to_string(lineNumber_) + ": the line is longer than " +
                      std::to_string(kMaxLineBytes) + " bytes\n");
      continue;
    }
    const std::string_view command = TrimLeft(line);
    if (command.empty() || command.front() == '#') {
      continue;
    }
    Outcome outcome = Outcome::Printed;
    if (const std::optional<Failure> failure = Execute(runtime, command, outcome)) {
      io_->WriteError("error line " + std::to_string(lineNumber_) + ": " + failure->reason + '\n');
      continue;
    }
    if (outcome == Outcome::Delivered) {
      return true;
    }
  }
  return CloseTop(runtime);
}

void ScriptFrontEnd::MessageBoxOpened(ui::Runtime& runtime, ui::Hwnd box) {
  const ui::WindowState state = runtime.Inspect(box);
  io_->Write("msgbox caption=" + Quote(state.title) + " text=" + Quote(state.text) +
             " flags=" + std::to_string(state.flags) + '\n');
}

std::optional<ScriptFrontEnd::Failure> ScriptFrontEnd::Execute(ui::Runtime& runtime,
                                                               std::string_view line,
                                                               Outcome& outcome) {
  const std::vector<std::string_view> words = SplitWords(line);
  const CommandSpec* command = FindCommand(words.front());
  if (command == nullptr) {
    return Failure{"unknown command \"" + std::string(words.front()) + "\""};
  }
  const std::string usage = "usage: " + std::string(command->usage);

  // `type` takes its text verbatim: everything after the one space that follows the ID.
  std::string_view typedText;
  if (command->name == "type") {
    if (words.size() < 2) {
      return Failure{usage};
    }
    const size_t idEnd = (words[1].data() - line.data()) + words[1].size();
    if (idEnd >= line.size() || line[idEnd] != ' ') {
      return Failure{usage};
    }
    typedText = line.substr(idEnd + 1);
  } else if (words.size() != command->arguments + 1) {
    return Failure{usage};
  }

  const ui::Hwnd active = runtime.ActiveWindow();
  const ui::WindowState activeState =
      active != ui::kNoWindow ? runtime.Inspect(active) : ui::WindowState{};
  const bool boxOpen = active != ui::kNoWindow && activeState.kind == ui::WindowKind::MessageBox;

  if (command->name == "answer") {
    if (!boxOpen) {
      return Failure{"no message box is open"};
    }
    int answer = 0;
    if (words[1] == "yes" || words[1] == "no") {
      if (!HasYesNo(activeState.flags)) {
        return Failure{"the message box has no \"" + std::string(words[1]) + "\" button"};
      }
      answer = words[1] == "yes" ? ui::IDYES : ui::IDNO;
    } else if (words[1] == "ok") {
      if (HasYesNo(activeState.flags)) {
        return Failure{"the message box has no \"ok\" button"};
      }
      answer = ui::IDOK;
    } else {
      return Failure{usage};
    }
    if (!runtime.InputAnswer(answer)) {
      return Failure{runtime.LastInputError()};
    }
    outcome = Outcome::Delivered;
    return std::nullopt;
  }
  if (boxOpen) {
    return Failure{"a message box is open"};
  }
  if (active == ui::kNoWindow) {
    return Failure{"no window is open"};
  }

  // The sheet, when the sheet or one of its pages is active.
  ui::Hwnd sheet = ui::kNoWindow;
  if (activeState.kind == ui::WindowKind::Sheet) {
    sheet = active;
  } else if (activeState.kind == ui::WindowKind::Page) {
    sheet = runtime.GetParent(active);
  }

  if (command->name == "show") {
    Show(runtime, sheet != ui::kNoWindow ? sheet : active);
    outcome = Outcome::Printed;
    return std::nullopt;
  }

  auto deliver = [&](bool accepted) -> std::optional<Failure> {
    if (!accepted) {
      const std::string& reason = runtime.LastInputError();
      return Failure{reason.empty() ? std::string("refused") : reason};
    }
    outcome = Outcome::Delivered;
    return std::nullopt;
  };

  if (command->name == "ok" || command->name == "close") {
    if (sheet == ui::kNoWindow && activeState.kind != ui::WindowKind::Dialog) {
      return Failure{"no property sheet or dialog is active"};
    }
    return deliver(command->name == "ok" ? runtime.InputOk() : runtime.InputClose());
  }

  if (command->name == "tab") {
    const std::optional<int> page = ParseNumber(words[1]);
    if (!page) {
      return Failure{NotANumber(words[1])};
    }
    if (sheet == ui::kNoWindow) {
      return Failure{"no property sheet is active"};
    }
    const ui::WindowState sheetState = runtime.Inspect(sheet);
    if (*page >= static_cast<int>(sheetState.tabs.size())) {
      return Failure{"no tab " + std::to_string(*page)};
    }
    return deliver(runtime.InputTab(*page));
  }

  if (command->name == "key" || command->name == "keydown" || command->name == "keyup") {
    const std::optional<int> code = ParseNumber(words[1]);
    if (!code) {
      return Failure{NotANumber(words[1])};
    }
    if (*code > 0xFFFF) {
      return Failure{"no key " + std::to_string(*code)};
    }
    if (command->name == "keyup") {
      return deliver(runtime.InputKeyUp(*code));
    }
    if (!runtime.InputKeyDown(*code)) {
      return deliver(false);
    }
    if (command->name == "key" && !runtime.InputKeyUp(*code)) {
      return deliver(false);
    }
    outcome = Outcome::Delivered;
    return std::nullopt;
  }

  // The rest address a control of the active dialog or page.
  const std::optional<int> id = ParseNumber(words[1]);
  if (!id) {
    return Failure{NotANumber(words[1])};
  }
  ui::Hwnd host = ui::kNoWindow;
  if (sheet != ui::kNoWindow) {
    const ui::WindowState sheetState = runtime.Inspect(sheet);
    if (sheetState.currentPage >= 0 &&
        sheetState.currentPage < static_cast<int>(sheetState.pages.size())) {
      host = sheetState.pages[sheetState.currentPage];
    }
  } else if (activeState.kind == ui::WindowKind::Dialog) {
    host = active;
  }
  if (host == ui::kNoWindow) {
    return Failure{"no dialog or page is active"};
  }
  if (!runtime.HasControl(host, *id)) {
    return Failure{"no control " + std::to_string(*id)};
  }
  const ui::WindowState hostState = runtime.Inspect(host);
  const ui::ControlState* control = nullptr;
  for (const ui::ControlState& candidate : hostState.controls) {
    if (candidate.id == *id) {
      control = &candidate;
      break;
    }
  }
  if (control == nullptr) {
    return Failure{"no control " + std::to_string(*id)};
  }
  const std::string name = "control " + std::to_string(*id);
  auto requireKind = [&](std::initializer_list<ui::ControlKind> kinds,
                         const char* what) -> std::optional<Failure> {
    for (ui::ControlKind kind : kinds) {
      if (control->kind == kind) {
        return std::nullopt;
      }
    }
    return Failure{name + " is not " + what};
  };
  const std::optional<Failure> wrongKind =
      command->name == "click"
          ? requireKind({ui::ControlKind::Check, ui::ControlKind::Button}, "a check box or button")
      : command->name == "select" ? requireKind({ui::ControlKind::List}, "a list")
      : command->name == "type"   ? requireKind({ui::ControlKind::Edit}, "an edit field")
                                  : requireKind({ui::ControlKind::UpDown}, "an up-down control");
  if (wrongKind) {
    return wrongKind;
  }
  if (!control->visible) {
    return Failure{name + " is hidden"};
  }

  if (command->name == "click") {
    return deliver(runtime.InputClick(*id));
  }
  if (command->name == "select") {
    const std::optional<int> position = ParseNumber(words[2]);
    if (!position) {
      return Failure{NotANumber(words[2])};
    }
    if (*position >= static_cast<int>(control->items.size())) {
      return Failure{"list " + std::to_string(*id) + " has no position " +
                     std::to_string(*position)};
    }
    return deliver(runtime.InputSelect(*id, *position));
  }
  if (command->name == "type") {
    const std::optional<std::u16string> text = text::FromUtf8(typedText);
    if (!text) {
      return Failure{"text is not UTF-8"};
    }
    if (text->size() > ui::kEditTextLimit) {
      return Failure{"an edit field holds at most " + std::to_string(ui::kEditTextLimit) +
                     " characters"};
    }
    return deliver(runtime.InputType(*id, *text));
  }
  // spin
  if (words[2] != "up" && words[2] != "down") {
    return Failure{usage};
  }
  return deliver(runtime.InputSpin(*id, words[2] == "up" ? 1 : -1));
}

void ScriptFrontEnd::Show(ui::Runtime& runtime, ui::Hwnd window) {
  const ui::WindowState state = runtime.Inspect(window);
  ui::Hwnd controlsOf = ui::kNoWindow;
  std::string text;
  if (state.kind == ui::WindowKind::Sheet) {
    const int page = state.currentPage;
    const bool known = page >= 0 && page < static_cast<int>(state.tabs.size());
    text += "window sheet caption=" + Quote(state.title) + " page=" + std::to_string(page) +
            " tab=" + Quote(known ? std::u16string_view(state.tabs[page]) : u"") + '\n';
    if (page >= 0 && page < static_cast<int>(state.pages.size())) {
      controlsOf = state.pages[page];
    }
  } else if (state.kind == ui::WindowKind::Dialog) {
    text += "window dialog caption=" + Quote(state.title) + '\n';
    controlsOf = window;
  } else {
    text += "window plain caption=" + Quote(state.title) + '\n';
  }
  if (controlsOf != ui::kNoWindow) {
    for (const ui::ControlState& control : runtime.Inspect(controlsOf).controls) {
      text += "control " + std::to_string(control.id) + ' ' + KindName(control.kind) + ' ' +
              (control.visible ? "shown" : "hidden") + " at=" + std::to_string(control.rect.x) +
              ',' + std::to_string(control.rect.y);
      switch (control.kind) {
        case ui::ControlKind::Check:
          text += std::string(" checked=") + (control.checked ? "1" : "0") +
                  " text=" + Quote(control.text);
          break;
        case ui::ControlKind::List:
          text += " sel=" + std::to_string(control.selection) + " items=";
          for (size_t i = 0; i < control.items.size(); ++i) {
            text += (i == 0 ? "" : ",") + Quote(control.items[i]);
          }
          break;
        case ui::ControlKind::UpDown:
          text += " pos=" + std::to_string(control.position) +
                  " range=" + std::to_string(control.low) + ',' + std::to_string(control.high);
          break;
        case ui::ControlKind::Icon:
          text += " icon=" + std::to_string(control.iconId);
          break;
        case ui::ControlKind::Button:
        case ui::ControlKind::Edit:
        case ui::ControlKind::Static:
          text += " text=" + Quote(control.text);
          break;
      }
      text += '\n';
    }
  }
  io_->Write(text);
}

bool ScriptFrontEnd::CloseTop(ui::Runtime& runtime) {
  ui::Hwnd target = runtime.ActiveWindow();
  if (target == ui::kNoWindow) {
    return false;
  }
  ui::WindowState state = runtime.Inspect(target);
  if (state.kind == ui::WindowKind::Page) {
    target = runtime.GetParent(target);
    state = runtime.Inspect(target);
  }
  if (target == lastCloseTarget_) {
    if (++closeAttempts_ > kMaxCloseAttempts) {
      return false;
    }
  } else {
    lastCloseTarget_ = target;
    closeAttempts_ = 1;
  }
  switch (state.kind) {
    case ui::WindowKind::MessageBox:
      return runtime.InputAnswer(HasYesNo(state.flags) ? ui::IDNO : ui::IDOK);
    case ui::WindowKind::Dialog:
      runtime.Post(target, ui::WM_CLOSE);
      return true;
    case ui::WindowKind::Sheet:
      return runtime.InputClose();
    case ui::WindowKind::Plain:
    case ui::WindowKind::Page:
      return false;
  }
  return false;
}

}  // namespace script
