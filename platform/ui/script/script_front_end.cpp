#include "platform/ui/script/script_front_end.h"

#if !defined(_WIN32)
#include <poll.h>
#include <unistd.h>

#include <climits>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/input_gate.h"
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
  // Only an EOF before the first byte counts as the end; a last line without an LF is still
  // returned as a line.
  if (c == EOF) {
    return false;
  }
  for (; c != EOF && c != '\n'; c = in.ReadByte()) {
    // With `<=` the line can grow to 131073 bytes. The extra byte may be the CR dropped below, so
    // 131072 bytes followed by CR and LF still fit.
    if (line.size() <= kMaxLineBytes) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  // Both tests are needed. A 131073rd byte that is not a CR was stored without setting the flag,
  // so only the size shows it; a CR stored there with more bytes after it has been popped, so only
  // the flag does.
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

// The words are views into `text`, which must outlive them; Execute also uses their addresses to
// find where a word ends in the line. Trailing blanks add no empty word.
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
  // std::from_chars would take a leading minus, so the first character is checked here. The check
  // on `end` below turns away "12x", and a value too large for int comes back as an error.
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

// The low four bits of the flags hold the button set, so the icon and other bits are masked off
// before comparing.
bool HasYesNo(uint32_t flags) { return (flags & 0x0F) == ui::MB_YESNO; }

// What one command did.
struct Outcome {
  // Delivered hands control back to the runtime, Printed lets the script read on, and Usage and
  // Refused become an error line, with the command's usage or with `reason`.
  enum class Kind { Delivered, Printed, Usage, Refused };
  Kind kind;
  std::string reason;  // Refused
};

Outcome Refused(std::string reason) { return {Outcome::Kind::Refused, std::move(reason)}; }
std::string NotANumber(std::string_view word) { return "not a number: " + QuoteBytes(word); }
Outcome Usage() { return {Outcome::Kind::Usage, {}}; }

// The runtime's answer to input: delivered, or refused with the runtime's reason.
Outcome Deliver(ui::Runtime& runtime, bool accepted) {
  if (accepted) {
    return {Outcome::Kind::Delivered, {}};
  }
  // The call that gave `accepted` has already run as an argument of Deliver, so this is the reason
  // for that very input, provided no other input call comes between.
  const std::string& reason = runtime.LastInputError();
  return Refused(reason.empty() ? std::string("refused") : reason);
}

// A command's words after its name, the first as a number for the commands that take one, and
// for `type` its text as it stands.
struct Arguments {
  // The references and views are borrowed from Execute and its caller, so a handler must not keep
  // them after it returns.
  ui::Runtime& runtime;
  ScriptIo& io;
  std::span<const std::string_view> words;
  int number;
  std::string_view text;
};

Outcome Tab(const Arguments& a) { return Deliver(a.runtime, a.runtime.InputTab(a.number)); }

Outcome Click(const Arguments& a) { return Deliver(a.runtime, a.runtime.InputClick(a.number)); }

Outcome Select(const Arguments& a) {
  // Execute has checked the word count against kCommands, so words[1] exists for a command listed
  // with two arguments.
  const std::optional<int> position = ParseNumber(a.words[1]);
  if (!position) {
    return Refused(NotANumber(a.words[1]));
  }
  return Deliver(a.runtime, a.runtime.InputSelect(a.number, *position));
}

Outcome Type(const Arguments& a) {
  // The strict decoder is used, so malformed bytes refuse the whole command instead of typing
  // replacement characters into the field.
  const std::optional<std::u16string> text = text::FromUtf8(a.text);
  if (!text) {
    return Refused("text is not UTF-8");
  }
  return Deliver(a.runtime, a.runtime.InputType(a.number, *text));
}

Outcome Spin(const Arguments& a) {
  // Checked before the runtime is called, so a misspelt direction changes nothing and is answered
  // with the usage line.
  if (a.words[1] != "up" && a.words[1] != "down") {
    return Usage();
  }
  return Deliver(a.runtime, a.runtime.InputSpin(a.number, a.words[1] == "up" ? 1 : -1));
}

// Key down, key up or both, of the code in the first word.
template <bool down, bool up>
Outcome Key(const Arguments& a) {
  // A refused key down ends the command, so `key` sends no key up after it and the reason reported
  // is that of the key down.
  if (down && !a.runtime.InputKeyDown(a.number)) {
    return Deliver(a.runtime, false);
  }
  return Deliver(a.runtime, !up || a.runtime.InputKeyUp(a.number));
}

Outcome Ok(const Arguments& a) { return Deliver(a.runtime, a.runtime.InputOk()); }
Outcome Close(const Arguments& a) { return Deliver(a.runtime, a.runtime.InputClose()); }

Outcome Answer(const Arguments& a) {
  const std::string_view word = a.words[0];
  const int answer = word == "yes"  ? ui::IDYES
                     : word == "no" ? ui::IDNO
                     : word == "ok" ? ui::IDOK
                                    : 0;
  // 0 marks a word that is none of the three, which relies on the IDs themselves not being 0.
  if (answer == 0) {
    return Usage();
  }
  return Deliver(a.runtime, a.runtime.InputAnswer(answer));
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

// One `control` line.
std::string ControlLine(const ui::ControlState& control) {
  std::string line = "control " + std::to_string(control.id) + ' ' + KindName(control.kind) + ' ' +
                     (control.visible ? "shown" : "hidden") +
                     " at=" + std::to_string(control.rect.x) + ',' + std::to_string(control.rect.y);
  switch (control.kind) {
    case ui::ControlKind::Check:
      line +=
          std::string(" checked=") + (control.checked ? "1" : "0") + " text=" + Quote(control.text);
      break;
    case ui::ControlKind::List:
      line += " sel=" + std::to_string(control.selection) + " items=";
      for (size_t i = 0; i < control.items.size(); ++i) {
        line += (i == 0 ? "" : ",") + Quote(control.items[i]);
      }
      break;
    case ui::ControlKind::UpDown:
      line += " pos=" + std::to_string(control.position) + " range=" + std::to_string(control.low) +
              ',' + std::to_string(control.high);
      break;
    case ui::ControlKind::Icon:
      line += " icon=" + std::to_string(control.iconId);
      break;
    case ui::ControlKind::Button:
    case ui::ControlKind::Edit:
    case ui::ControlKind::Static:
      line += " text=" + Quote(control.text);
      break;
  }
  return line + '\n';
}

// The `window` line of `window` (the sheet of an active page) and its controls' lines.
std::string WindowText(ui::Runtime& runtime, ui::Hwnd window) {
  ui::WindowState state = runtime.Inspect(window);
  // The caption, tabs and current page belong to the sheet, so an active page is swapped for its
  // parent before anything is printed.
  if (state.kind == ui::WindowKind::Page) {
    state = runtime.Inspect(runtime.GetParent(window));
  }
  ui::Hwnd controlsOf = ui::kNoWindow;
  std::string text;
  if (state.kind == ui::WindowKind::Sheet) {
    const int page = state.currentPage;
    // tabs and pages are bounds-checked separately because nothing here ties their sizes together.
    // A page number outside tabs prints an empty tab name, and one outside pages leaves out the
    // control lines.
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
      text += ControlLine(control);
    }
  }
  return text;
}

// Gives Printed, not Delivered, so showing a window does not return control to the runtime and the
// next command is read at once.
Outcome Show(const Arguments& a) {
  const ui::Hwnd active = a.runtime.ActiveWindow();
  if (active == ui::kNoWindow) {
    return Refused(std::string(ui::input_rules::kNoWindow));
  }
  if (a.runtime.Inspect(active).kind == ui::WindowKind::MessageBox) {
    return Refused(std::string(ui::input_rules::kMessageBoxOpen));
  }
  a.io.Write(WindowText(a.runtime, active));
  return {Outcome::Kind::Printed, {}};
}

// A command, its words after the name (for `type`, the ID and then the text as it stands),
// whether the first is a number, and what carries it out.
struct CommandSpec {
  std::string_view name;
  size_t arguments;
  std::string_view usage;
  Outcome (*handler)(const Arguments&);
  bool numberFirst = false;
  bool takesText = false;
};

// Execute reads the first word of a command marked numberFirst without a further check, so such an
// entry must ask for at least one argument. The two flags at the end default to false, as for `ok`
// and `show`.
constexpr std::array kCommands{
    CommandSpec{"tab", 1, "tab N", Tab, true},
    CommandSpec{"click", 1, "click ID", Click, true},
    CommandSpec{"select", 2, "select ID POS", Select, true},
    CommandSpec{"type", 1, "type ID TEXT", Type, true, true},
    CommandSpec{"spin", 2, "spin ID up|down", Spin, true},
    CommandSpec{"key", 1, "key CODE", Key<true, true>, true},
    CommandSpec{"keydown", 1, "keydown CODE", Key<true, false>, true},
    CommandSpec{"keyup", 1, "keyup CODE", Key<false, true>, true},
    CommandSpec{"ok", 0, "ok", Ok},
    CommandSpec{"close", 0, "close", Close},
    CommandSpec{"answer", 1, "answer yes|no|ok", Answer},
    CommandSpec{"show", 0, "show", Show},
};

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : kCommands) {
    if (command.name == name) {
      return &command;
    }
  }
  return nullptr;
}

// Runs one command line; the reason when it does not fit, nullopt when it ran. `delivered`
// says whether it gave the runtime input.
std::optional<std::string> Execute(ui::Runtime& runtime, ScriptIo& io, std::string_view line,
                                   bool& delivered) {
  // The line must hold at least one word, or words.front() would have nothing to refer to;
  // WaitForInput ensures this by trimming the line and skipping it when empty.
  const std::vector<std::string_view> words = SplitWords(line);
  const CommandSpec* command = FindCommand(words.front());
  if (command == nullptr) {
    return "unknown command " + QuoteBytes(words.front());
  }
  const std::span<const std::string_view> rest = std::span(words).subspan(1);
  std::string_view text;
  bool fits = rest.size() == command->arguments;
  if (command->takesText && !rest.empty()) {
    // Everything after the one space that follows the ID, blanks included.
    const size_t idEnd = static_cast<size_t>(rest[0].data() - line.data()) + rest[0].size();
    // For "type 12  hi" the ID ends at offset 7, one space is skipped and the text is " hi". "type
    // 12 " types an empty text, while "type 12" has no space after the ID and gets the usage line.
    fits = idEnd < line.size() && line[idEnd] == ' ';
    text = fits ? line.substr(idEnd + 1) : std::string_view();
  }
  if (!fits) {
    return "usage: " + std::string(command->usage);
  }
  // Commands without a number get a 0 that their handlers do not read, so an empty optional here
  // can only mean a bad number.
  const std::optional<int> number =
      command->numberFirst ? ParseNumber(rest[0]) : std::optional<int>(0);
  if (!number) {
    return NotANumber(rest[0]);
  }
  const Outcome outcome = command->handler(Arguments{runtime, io, rest, *number, text});
  switch (outcome.kind) {
    case Outcome::Kind::Usage:
      return "usage: " + std::string(command->usage);
    case Outcome::Kind::Refused:
      return outcome.reason;
    case Outcome::Kind::Delivered:
    case Outcome::Kind::Printed:
      break;
  }
  // Reached only on success; after a failure `delivered` keeps the value the caller gave it.
  delivered = outcome.kind == Outcome::Kind::Delivered;
  return std::nullopt;
}

class FileIo final : public ScriptIo {
 public:
  FileIo(std::FILE* in, std::FILE* out, std::FILE* err, const std::function<bool()>& stopRequested,
         int stopDescriptor)
      : in_(in),
        out_(out),
        err_(err),
        stopRequested_(stopRequested),
        stopDescriptor_(stopDescriptor) {}

  int ReadByte() override {
    if (next_ == end_ && !Fill()) {
      return EOF;
    }
    return static_cast<unsigned char>(*next_++);
  }
  void Write(std::string_view text) override { Put(out_, text); }
  void WriteError(std::string_view text) override { Put(err_, text); }

 private:
  void Put(std::FILE* file, std::string_view text) {
#if defined(_WIN32)
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
#else
    // Past stdio, in pieces that fit a pipe once poll finds room in it, so that no write waits
    // for a reader that reads nothing while the stop is asked for; the rest is then dropped.
    const int fd = fileno(file);
    std::array<pollfd, 2> fds{{{fd, POLLOUT, 0}, {stopDescriptor_, POLLIN, 0}}};
    int timeoutMs = 0;  // the stop is asked only when the output has no room
    while (!text.empty()) {
      const int ready = poll(fds.data(), fds.size(), timeoutMs);
      if (ready < 0 ? errno == EINTR : fds[0].revents == 0) {
        if (stopRequested_ && stopRequested_()) {
          return;
        }
        timeoutMs = -1;
        continue;
      }
      const ssize_t n = write(fd, text.data(), std::min<size_t>(text.size(), PIPE_BUF));
      if (n < 0 && errno != EINTR && errno != EAGAIN) {
        return;  // a reader that has gone (SIGPIPE ends the program then) or a broken output
      }
      text.remove_prefix(n > 0 ? static_cast<size_t>(n) : 0);
      timeoutMs = 0;
    }
#endif
  }

  // Takes in what the input holds; false at its end, or once the stop is asked for.
  bool Fill() {
#if defined(_WIN32)
    const int c = std::getc(in_);
    if (c == EOF) {
      return false;
    }
    buffer_[0] = static_cast<char>(c);
    next_ = buffer_.data();
    end_ = next_ + 1;
    return true;
#else
    // Read past stdio, whose buffer a poll cannot see; the wait also wakes for the stop.
    const int fd = fileno(in_);
    std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {stopDescriptor_, POLLIN, 0}}};
    for (;;) {
      if (stopRequested_ && stopRequested_()) {
        return false;
      }
      const int ready = poll(fds.data(), fds.size(), -1);
      if (ready < 0 ? errno == EINTR : fds[0].revents == 0) {
        continue;
      }
      const ssize_t n = read(fd, buffer_.data(), buffer_.size());
      if (n > 0) {
        next_ = buffer_.data();
        end_ = next_ + n;
        return true;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        return false;
      }
    }
#endif
  }

  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  const std::function<bool()>& stopRequested_;
  int stopDescriptor_;
  std::array<char, 4096> buffer_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
};

}  // namespace

ScriptFrontEnd::ScriptFrontEnd(std::FILE* in, std::FILE* out, std::FILE* err,
                               std::function<bool()> stopRequested, int stopDescriptor)
    : stopRequested_(std::move(stopRequested)),
      io_(std::make_unique<FileIo>(in, out, err, stopRequested_, stopDescriptor)) {}

ScriptFrontEnd::~ScriptFrontEnd() = default;

bool ScriptFrontEnd::WaitForInput(ui::Runtime& runtime) {
  runtime.AnnounceWindows();
  std::string line;
  while (!inputEnded_) {
    bool tooLong = false;
    // A read that has to wait gives up once the stop is asked for; one from what came already
    // is looked at first.
    const bool read = ReadLine(*io_, line, tooLong);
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
    bool delivered = false;
    if (const std::optional<std::string> failure = Execute(runtime, *io_, command, delivered)) {
      io_->WriteError("error line " + std::to_string(lineNumber_) + ": " + *failure + '\n');
      continue;
    }
    if (delivered) {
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

// Takes one step towards closing what is active; the runtime then works on it and calls
// WaitForInput again for the next step.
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
    // Three attempts on the same target go through and the fourth returns false. The count starts
    // again when another target comes between, such as a message box opened in answer to the
    // close.
    if (++closeAttempts_ > kMaxCloseAttempts) {
      return false;
    }
  } else {
    lastCloseTarget_ = target;
    closeAttempts_ = 1;
  }
  switch (state.kind) {
    case ui::WindowKind::MessageBox:
      // A yes/no box is answered with no and other boxes with ok, since an answer must match a
      // button the box has.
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
