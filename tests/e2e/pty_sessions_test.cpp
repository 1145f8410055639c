// Random sessions against bin/skvset in a pseudo-terminal, as a person and the system around it
// use it: keys, typed text, pastes, resizes, SIGWINCH storms, stops and the calibration dialog,
// each session ended by a signal (SIGTERM most often, SIGKILL, or another one that ends a
// program). After each session the terminal, the driver's files and its scanning key must be as
// the tool promises:
//
//   ended         a catchable ending signal ends it within a second, with status 0 for SIGTERM,
//                 SIGHUP, SIGINT and SIGQUIT (or the signal itself for the others), silently
//   storm-ended   the same with a SIGWINCH storm before and after the signal
//   modes         the terminal's line settings as before the start, after the end and while
//                 the job is stopped
//   screen        the alternate screen left: its rmcup after the last smcup, nothing drawn after
//   key-back      the scanning key as before the session once the tool has ended
//   signal-quit   the same after an ending signal other than SIGTERM, SIGHUP, SIGINT, SIGQUIT
//   kill-key-back the same after SIGKILL, once the tool has started again
//   files         the next start (script front-end, `close`) ends cleanly and `skvread check`
//                 finds every state file whole
//   paste-inert   the tool ends by itself only after an Enter or Esc key (a paste acts as no key)
//
// SKV_PTY_SEED (the first session's seed, 1) and SKV_PTY_SESSIONS (the count, 40) choose the
// run; SKV_PTY_OFF names checks (comma-separated) whose failures are reported but pass. A failing
// session prints its seed and its input; SKV_PTY_SEED=<seed> SKV_PTY_SESSIONS=1 repeats it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/page_scenarios.h"
#include "tests/e2e/pty_job.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/rng.h"

namespace e2e {
namespace {

using test_support::EnvNumber;
using test_support::Rng;

// ---------------------------------------------------------------------------------------------
// What a session is made of

constexpr std::array<const char*, 4> kTerms{"xterm-256color", "screen-256color", "tmux-256color",
                                            "rxvt-unicode-256color"};

struct Size {
  unsigned short cols;
  unsigned short rows;
};

// The sheet's own size, the smallest it fits, larger ones and ones too small for it.
constexpr std::array kSizes{Size{80, 24}, Size{70, 22}, Size{100, 30}, Size{132, 43},
                            Size{69, 24}, Size{80, 21}, Size{60, 20},  Size{200, 60}};

// terminal.ini: the built-in terminal, a calibration that takes its time (signals come while it
// runs), no calibration button, a save that fails, a calibration dialog that cannot switch the
// scanning keys off, and other versions.
constexpr std::array<const char*, 6> kTerminalInis{
    "",
    "[calibration]\nmilliseconds = 300\n",
    "[values]\nswingAngleMode = 0\n",
    "[faults]\nSKVSaveConfigFileEx = -1\n",
    "[faults]\nSKVSetScanningKey = -5 x1\n",
    "[info]\ndriverVersion = ドライバ 9.9\nfirmwareVersion = F\n"};

// No 0: the console's check names scanning keys that are off as a fault of the state.
constexpr std::array<uint32_t, 4> kScanningKeys{1, 3, 0x1FB, 0x80000000};
constexpr std::array<mode_t, 4> kUmasks{022, 077, 0, 0277};

struct KeyRow {
  const char* name;
  const char* bytes;
  int weight;
};

// The keys a person presses, as an xterm sends them, and how often.
constexpr std::array kKeys{
    KeyRow{"Tab", "\t", 20},       KeyRow{"S-Tab", "\x1b[Z", 8},  KeyRow{"Up", "\x1b[A", 10},
    KeyRow{"Down", "\x1b[B", 10},  KeyRow{"Left", "\x1b[D", 4},   KeyRow{"Right", "\x1b[C", 4},
    KeyRow{"Space", " ", 20},      KeyRow{"Enter", "\r", 1},      KeyRow{"Esc", "\x1b", 1},
    KeyRow{"PgUp", "\x1b[5~", 10}, KeyRow{"PgDn", "\x1b[6~", 14}, KeyRow{"BS", "\x7f", 8},
    KeyRow{"F1", "\x1bOP", 6},     KeyRow{"F5", "\x1b[15~", 4},   KeyRow{"F6", "\x1b[17~", 2},
    KeyRow{"F7", "\x1b[18~", 2},   KeyRow{"F8", "\x1b[19~", 2},   KeyRow{"y", "y", 4},
    KeyRow{"n", "n", 4},
};

constexpr int TotalWeight() {
  int total = 0;
  for (const KeyRow& k : kKeys) {
    total += k.weight;
  }
  return total;
}

constexpr int Weight(std::string_view name) {
  for (const KeyRow& k : kKeys) {
    if (k.name == name) {
      return k.weight;
    }
  }
  return 0;
}

// The keys that end the sheet (and so the session before its ending signal) stay rare.
constexpr bool EndsTheSheet(std::string_view name) { return name == "Enter" || name == "Esc"; }
static_assert(100 * (Weight("Enter") + Weight("Esc")) <= 2 * TotalWeight());

enum class Kind { Key, Text, Paste, Resize, Storm, Stop, Calibrate, Pause };

struct Action {
  Kind kind;
  std::string bytes;    // typed (Key, Text, Paste)
  std::string name;     // the key's name
  Size size{};          // Resize
  int count = 0;        // Storm: signals; Pause: milliseconds; Resize, Calibrate: 1 with more
  bool settle = false;  // wait until the tool has read it
};

// The signals that end a program which the tool can catch, besides SIGTERM.
const std::vector<int>& OtherEndingSignals() {
  static const std::vector<int> signals{SIGHUP,   SIGINT,       SIGQUIT,   SIGPIPE, SIGALRM,
                                        SIGUSR1,  SIGUSR2,      SIGVTALRM, SIGPROF, SIGXCPU,
                                        SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  return signals;
}

// Whether the tool answers `sig` as Ctrl-C: the quit path, with status 0.
bool EndsAsCtrlC(int sig) {
  return sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT;
}

struct Plan {
  uint32_t seed = 0;
  const char* term = nullptr;
  Size size{};
  int terminalIni = 0;
  int earlier = -1;  // the page scenario that saved settings.ini first; -1: the defaults
  uint32_t scanningKey = 1;
  mode_t umask = 022;
  bool sizeInEnvironment = false;  // COLUMNS and LINES that do not say the terminal's size
  bool cLocale = false;            // LANG=C: the screen is UTF-8 all the same
  int modes = 0;                   // the line settings the shell left
  std::vector<Action> actions;
  int ending = SIGTERM;
  int storm = 0;  // SIGWINCH before and after the ending signal
};

// ---------------------------------------------------------------------------------------------
// The random input

std::string PasteText(Rng& rng) {
  const std::array<const char*, 12> pieces{"\r", "\n", "\r\n", "\t",  "\x1b", "\x1b[A",
                                           "y",  "n",  " ",    "ﾃｽﾄ", "１２", "abc"};
  std::string text;
  for (int i = rng.Below(8); i >= 0; --i) {
    if (rng.Percent(40)) {
      text += std::to_string(rng.Word() % 100000);
    } else {
      text += pieces[static_cast<size_t>(rng.Below(pieces.size()))];
    }
  }
  if (rng.Percent(5)) {
    text += std::string(static_cast<size_t>(30000 + rng.Below(10000)), "0123456789"[rng.Below(10)]);
  }
  return "\x1b[200~" + text + "\x1b[201~";
}

Action RandomKey(Rng& rng) {
  int pick = rng.Below(TotalWeight());
  for (const KeyRow& k : kKeys) {
    if (pick < k.weight) {
      return Action{Kind::Key, k.bytes, k.name};
    }
    pick -= k.weight;
  }
  return Action{Kind::Key, "\t", "Tab"};
}

// A left click on a cell (0-based) as an xterm reports it in SGR form: press and release.
std::string Click(int x, int y) {
  const std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

// Where every tab of the sheet shows (75 columns) and the sheet fits: there the その他 tab and
// its calibration button have fixed cells.
constexpr Size kWholeSheet{75, 22};
constexpr int kOthersTabX = 57;
constexpr int kTabRow = 1;
constexpr int kCalibrationX = 20;
constexpr int kCalibrationY = 5;

// The way to the calibration dialog from wherever the session is, at the size `now`, and now
// and then F5 after it, a calibration at once.
Action CalibrationWay(Rng& rng, Size now) {
  Action a{Kind::Calibrate, "", ""};
  if (now.cols >= kWholeSheet.cols && now.rows >= kWholeSheet.rows) {
    a.bytes = Click(kOthersTabX, kTabRow) + Click(kCalibrationX, kCalibrationY);
    a.name = "click その他, click its calibration button";
  } else {
    // From any page to the first (if the pages do not go round), then to その他, where the
    // calibration button has the focus.
    for (int i = 0; i < 14; ++i) {
      a.bytes += i < 8 ? "\x1b[5~" : "\x1b[6~";
    }
    a.bytes += " ";
    a.name = "PgUp x8, PgDn x6, Space";
  }
  a.count = rng.Below(2);
  a.bytes += a.count > 0 ? "\x1b[15~" : "";
  return a;
}

Action RandomAction(Rng& rng, Size now) {
  const int pick = rng.Below(100);
  Action a{Kind::Key, "", ""};
  if (pick < 62) {
    a = RandomKey(rng);
  } else if (pick < 70) {
    a.kind = Kind::Text;
    for (int i = rng.Below(6); i >= 0; --i) {
      a.bytes += "0123456789abcxyz-+ "[rng.Below(19)];
    }
  } else if (pick < 78) {
    a.kind = Kind::Paste;
    a.bytes = PasteText(rng);
  } else if (pick < 83) {
    a.kind = Kind::Resize;
    a.size = kSizes[static_cast<size_t>(rng.Below(kSizes.size()))];
    a.count = rng.Below(2);  // an extra SIGWINCH of our own
  } else if (pick < 86) {
    a.kind = Kind::Storm;
    a.count = 50 + rng.Below(3000);
  } else if (pick < 89) {
    a.kind = Kind::Stop;
  } else if (pick < 95) {
    a = CalibrationWay(rng, now);
  } else {
    a.kind = Kind::Pause;
    a.count = rng.Below(100);
  }
  a.settle = rng.Percent(50);
  return a;
}

Plan MakePlan(uint32_t seed) {
  Rng rng(seed);
  Plan p;
  p.seed = seed;
  p.term = kTerms[static_cast<size_t>(rng.Below(kTerms.size()))];
  p.size = rng.Percent(70) ? kSizes[0] : kSizes[static_cast<size_t>(rng.Below(kSizes.size()))];
  p.terminalIni = rng.Percent(40) ? 0 : rng.Below(kTerminalInis.size());
  p.earlier = rng.Percent(50) ? -1 : rng.Below(static_cast<int>(PageScenarios().size()));
  p.scanningKey = rng.Percent(60) ? 1 : kScanningKeys[static_cast<size_t>(rng.Below(4))];
  p.umask = rng.Percent(60) ? 022 : kUmasks[static_cast<size_t>(rng.Below(4))];
  p.sizeInEnvironment = rng.Percent(20);
  p.cLocale = rng.Percent(10);
  p.modes = rng.Below(4);
  Size now = p.size;
  for (int i = 5 + rng.Below(50); i > 0; --i) {
    p.actions.push_back(RandomAction(rng, now));
    now = p.actions.back().kind == Kind::Resize ? p.actions.back().size : now;
  }
  const int end = rng.Below(100);
  const std::vector<int>& others = OtherEndingSignals();
  p.ending = end < 55   ? SIGTERM
             : end < 75 ? SIGKILL
                        : others[static_cast<size_t>(rng.Below(static_cast<int>(others.size())))];
  // Now and then tens of thousands in a row.
  p.storm = p.ending == SIGKILL || !rng.Percent(25) ? 0
            : rng.Percent(30)                       ? 70000 + rng.Below(30000)
                                                    : 200 + rng.Below(2000);
  return p;
}

// ---------------------------------------------------------------------------------------------
// What a failing session prints

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes.substr(0, 60)) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return bytes.size() > 60 ? out + "... (" + std::to_string(bytes.size()) + " bytes)" : out;
}

std::string Describe(const Action& a) {
  std::string text;
  switch (a.kind) {
    case Kind::Key:
      text = a.name;
      break;
    case Kind::Text:
      text = "type \"" + Escaped(a.bytes) + "\"";
      break;
    case Kind::Paste:
      text = "paste \"" + Escaped(a.bytes) + "\"";
      break;
    case Kind::Resize:
      text = "resize " + std::to_string(a.size.cols) + "x" + std::to_string(a.size.rows) +
             (a.count > 0 ? " and SIGWINCH" : "");
      break;
    case Kind::Storm:
      text = "SIGWINCH x" + std::to_string(a.count);
      break;
    case Kind::Stop:
      text = "SIGTSTP, SIGCONT";
      break;
    case Kind::Calibrate:
      text = a.name + (a.count > 0 ? ", F5" : "");
      break;
    case Kind::Pause:
      text = "pause " + std::to_string(a.count) + " ms";
      break;
  }
  return a.settle ? text + ", read" : text;
}

std::string SignalName(int sig) {
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
    return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
  }
  return std::string("SIG") + sigabbrev_np(sig);
}

std::string Describe(const Plan& p, size_t done) {
  std::ostringstream text;
  const char* terminal = kTerminalInis[static_cast<size_t>(p.terminalIni)];
  text << "TERM=" << p.term << " " << p.size.cols << "x" << p.size.rows << ", terminal.ini "
       << (*terminal == '\0' ? "none" : "\"" + Escaped(terminal) + "\"") << ", settings.ini from "
       << (p.earlier < 0 ? "the defaults" : PageScenarios()[static_cast<size_t>(p.earlier)].name)
       << ", scanning key " << p.scanningKey << ", umask 0" << std::oct << p.umask << std::dec
       << ", line settings " << p.modes << (p.sizeInEnvironment ? ", COLUMNS/LINES set" : "")
       << (p.cLocale ? ", LANG=C" : "") << "\n  input:";
  for (size_t i = 0; i < done && i < p.actions.size(); ++i) {
    text << (i % 6 == 0 ? "\n    " : "; ") << Describe(p.actions[i]);
  }
  text << "\n  ended by " << SignalName(p.ending)
       << (p.storm > 0 ? " amid SIGWINCH x" + std::to_string(p.storm) : "");
  return text.str();
}

// ---------------------------------------------------------------------------------------------
// The terminal as the tool must leave it

// The line settings of a fresh pseudo-terminal, with one of a few changes a shell may have made.
termios ShellModes(int variant) {
  int master = -1;
  int slave = -1;
  termios modes{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(master);
    close(slave);
  }
  if (variant == 1) {
    modes.c_cc[VERASE] = 0x08;
    modes.c_cc[VKILL] = 0x18;
  } else if (variant == 2) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  } else if (variant == 3) {
    modes.c_iflag |= IUTF8;
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  }
  return modes;
}

// What differs between two line settings; "" when nothing does.
std::string ModesDiffer(const termios& before, const termios& after) {
  std::ostringstream text;
  text << std::hex;
  const std::array<std::pair<const char*, std::pair<tcflag_t, tcflag_t>>, 4> flags{{
      {"iflag", {before.c_iflag, after.c_iflag}},
      {"oflag", {before.c_oflag, after.c_oflag}},
      {"cflag", {before.c_cflag, after.c_cflag}},
      {"lflag", {before.c_lflag, after.c_lflag}},
  }};
  for (const auto& [name, values] : flags) {
    if (values.first != values.second) {
      text << name << " 0x" << values.first << " became 0x" << values.second << "; ";
    }
  }
  for (size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i]) {
      text << "c_cc[" << i << "] 0x" << +before.c_cc[i] << " became 0x" << +after.c_cc[i] << "; ";
    }
  }
  if ((after.c_lflag & ICANON) == 0 || (after.c_lflag & ECHO) == 0) {
    text << "(icanon " << ((after.c_lflag & ICANON) != 0) << ", echo "
         << ((after.c_lflag & ECHO) != 0) << ")";
  }
  return text.str();
}

// The terminal's capability `name` for `term`.
std::string Capability(const std::string& tput, const char* term, const char* name) {
  test_support::Child child = test_support::Spawn({tput, "-T", term, name});
  return test_support::Finish(child).out;
}

// Whether the output leaves the program's screen: its last rmcup comes after its last smcup, and
// nothing after it draws. Text may follow: keys typed as the program ends are echoed once the
// line settings are given back (as control pictures, ^[ for Esc), and sequences that only turn
// a mode or the attributes off may too. "" when it does, else what is wrong.
std::string ScreenLeft(const std::string& out, const std::string& smcup, const std::string& rmcup) {
  const size_t entered = out.rfind(smcup);
  const size_t left = out.rfind(rmcup);
  if (entered == std::string::npos) {
    return "the alternate screen was never entered";
  }
  if (left == std::string::npos || left < entered) {
    return "the output does not leave the alternate screen after entering it (it ends with \"" +
           Escaped(out.substr(out.size() - std::min<size_t>(out.size(), 60))) + "\")";
  }
  for (size_t i = left + rmcup.size(); i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      continue;
    }
    size_t end = i + 1;
    if (end < out.size() && out[end] == '[') {
      end = out.find_first_not_of("0123456789;?", end + 1);
    }
    if (end >= out.size() || out[i + 1] != '[' || (out[end] != 'l' && out[end] != 'm')) {
      return "drawn after leaving the alternate screen: \"" + Escaped(out.substr(left)) + "\"";
    }
    i = end;
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// One session

struct Failure {
  std::string check;
  std::string why;
};

struct Tools {
  std::string skvset;
  std::string skvread;
  std::string tput;
};

class Session {
 public:
  Session(const Tools& tools, Plan plan)
      : tools_(tools), plan_(std::move(plan)), home_(folder_.path() + "/home") {
    mkdir(home_.c_str(), 0700);
    mkdir(run().c_str(), 0700);
  }

  void Run();

  const Plan& plan() const { return plan_; }
  const std::vector<Failure>& failures() const { return failures_; }
  bool selfEnded() const { return selfEnded_; }
  bool dialogAtEnd() const { return dialogAtEnd_; }
  std::string Report() const;

 private:
  std::string run() const { return folder_.path() + "/run"; }
  std::map<std::string, std::string> DriverEnv() const {
    return {{"SKVREAD_HOME", home_}, {"XDG_RUNTIME_DIR", run()}, {"SKV_FRONTEND", "script"}};
  }
  test_support::Finished Program(const std::string& path, const std::vector<std::string>& args,
                                 const std::string& input) const;
  std::string ScanningKey() const;
  void Prepare();
  PtyStart Start() const;
  void Perform(PtyJob& job, const Action& a);
  void Stop(PtyJob& job);
  void End(PtyJob& job);
  void EndedByItself();
  void CheckEnd(PtyJob& job);
  void CheckTerminal(PtyJob& job);
  void CheckDriver();
  void Fail(const char* check, std::string why) { failures_.push_back({check, std::move(why)}); }

  const Tools& tools_;
  Plan plan_;
  test_support::TempFolder folder_{"skv-pty"};
  std::string home_;
  std::string smcup_, rmcup_;
  termios before_{};
  std::string keyBefore_;
  pid_t pid_ = -1;
  size_t done_ = 0;  // actions sent
  bool enterOrEsc_ = false;
  bool selfEnded_ = false;
  bool dialogAtEnd_ = false;
  bool killed_ = false;  // ended by SIGKILL, planned or after a signal left unanswered
  std::vector<Failure> failures_;
};

test_support::Finished Session::Program(const std::string& path,
                                        const std::vector<std::string>& args,
                                        const std::string& input) const {
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  test_support::Child child = test_support::Spawn(argv, DriverEnv());
  test_support::Write(child, input);
  return test_support::Finish(child);
}

// The running driver's scanning key as the console shows it.
std::string Session::ScanningKey() const {
  const std::string prefix = "; scanningKey = ";
  for (const std::string& line : TextLines(Program(tools_.skvread, {"show", "running"}, "").out)) {
    if (line.rfind(prefix, 0) == 0) {
      return line.substr(prefix.size());
    }
  }
  return "(none)";
}

void Session::Prepare() {
  test_support::WriteFile(home_ + "/terminal.ini",
                          kTerminalInis[static_cast<size_t>(plan_.terminalIni)]);
  if (plan_.scanningKey != 1) {
    test_support::WriteFile(home_ + "/running.ini",
                            "[running]\nscanningKey = " + std::to_string(plan_.scanningKey) +
                                "\ndecodeLearningMode = 0\ncalibrationCount = 0\ncalibratedAt =\n");
  }
  if (plan_.earlier >= 0) {
    Program(tools_.skvset, {}, PageScenarios()[static_cast<size_t>(plan_.earlier)].script);
  }
  keyBefore_ = ScanningKey();
  smcup_ = Capability(tools_.tput, plan_.term, "smcup");
  rmcup_ = Capability(tools_.tput, plan_.term, "rmcup");
  before_ = ShellModes(plan_.modes);
}

PtyStart Session::Start() const {
  PtyStart start;
  start.argv = {tools_.skvset};
  start.env = {{"TERM", plan_.term},
               {"LANG", plan_.cLocale ? "C" : "C.UTF-8"},
               {"SKVREAD_HOME", home_},
               {"XDG_RUNTIME_DIR", run()},
               {"SKV_FRONTEND", "terminal"}};
  if (plan_.sizeInEnvironment) {
    start.env["COLUMNS"] = "132";
    start.env["LINES"] = "50";
  }
  start.unset = {"LC_ALL", "LC_CTYPE", "COLUMNS", "LINES", "TMUX"};
  start.modes = before_;
  start.size.ws_col = plan_.size.cols;
  start.size.ws_row = plan_.size.rows;
  start.umask = plan_.umask;
  start.errorFile = folder_.path() + "/stderr";
  return start;
}

void Session::Perform(PtyJob& job, const Action& a) {
  switch (a.kind) {
    case Kind::Key:
    case Kind::Text:
    case Kind::Paste:
    case Kind::Calibrate:
      enterOrEsc_ = enterOrEsc_ || EndsTheSheet(a.name);
      if (!job.Send(a.bytes)) {
        Fail("ended", "the tool took no input for five seconds");
      }
      if (a.name == "Esc") {
        // A lone Esc, not the start of a sequence with the next key.
        job.WaitInputTaken(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
      }
      break;
    case Kind::Resize:
      job.Resize(a.size.cols, a.size.rows);
      if (a.count > 0) {
        job.Signal(SIGWINCH);
      }
      break;
    case Kind::Storm:
      for (int i = 0; i < a.count; ++i) {
        job.Signal(SIGWINCH);
      }
      break;
    case Kind::Stop:
      Stop(job);
      break;
    case Kind::Pause:
      std::this_thread::sleep_for(std::chrono::milliseconds(a.count));
      break;
  }
  if (a.settle) {
    job.WaitInputTaken(1000);
  }
}

void Session::Stop(PtyJob& job) {
  job.Signal(SIGTSTP);
  if (!job.WaitStopped(1000)) {
    Fail("modes", "SIGTSTP did not stop the tool within a second");
  } else if (!job.ended()) {
    job.Settle();
    CheckTerminal(job);
  }
  job.Signal(SIGCONT);
  job.WaitTaken(1000);
}

void Session::End(PtyJob& job) {
  // A tool that has given the terminal back is on its way out by itself: no signal for it.
  if (ModesDiffer(before_, job.Modes()).empty()) {
    job.WaitEnded(5000);
  }
  if (job.WaitEnded(0)) {
    EndedByItself();
    return;
  }
  dialogAtEnd_ =
      IniValue(test_support::ReadFile(home_ + "/running.ini"), "running", "scanningKey") == "0" &&
      keyBefore_ != "0";
  for (int i = 0; i < plan_.storm; ++i) {
    job.Signal(SIGWINCH);
  }
  const auto sent = std::chrono::steady_clock::now();
  job.Signal(plan_.ending);
  for (int i = 0; i < plan_.storm; ++i) {
    job.Signal(SIGWINCH);
  }
  if (plan_.ending == SIGKILL) {
    job.WaitEnded(5000);
    killed_ = true;
    return;
  }
  // Within a second of the signal as the shell saw the end, however long the storm after it
  // took to send.
  const auto deadline = sent + std::chrono::seconds(1);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (!job.WaitEnded(std::max(0, static_cast<int>(left.count()))) || job.endedAt() > deadline) {
    Fail(plan_.storm > 0 ? "storm-ended" : "ended",
         SignalName(plan_.ending) + " was not answered within a second");
  }
  if (!job.WaitEnded(0)) {
    job.Signal(SIGKILL);
    job.WaitEnded(5000);
    killed_ = true;
  }
}

// Only the keys that end the sheet may have ended the tool before its ending signal.
void Session::EndedByItself() {
  selfEnded_ = true;
  if (!enterOrEsc_) {
    Fail("paste-inert", "the tool ended by itself, though no Enter or Esc key was pressed");
  }
}

void Session::CheckEnd(PtyJob& job) {
  const int status = job.status();
  const bool bySignal = WIFSIGNALED(status) && WTERMSIG(status) == plan_.ending;
  if (!selfEnded_ && bySignal && EndsAsCtrlC(plan_.ending) &&
      ModesDiffer(before_, job.Modes()).empty()) {
    // Killed by a signal it catches, with the terminal given back: its handlers go only after
    // the give-back, so the signal came as the tool was ending by itself.
    EndedByItself();
  }
  const bool quit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!quit && !(bySignal && (selfEnded_ || !EndsAsCtrlC(plan_.ending)))) {
    Fail("ended", "the tool's end: status 0x" + (std::ostringstream() << std::hex << status).str());
  }
  if (const std::string err = test_support::ReadFile(folder_.path() + "/stderr"); !err.empty()) {
    Fail("ended", "standard error: " + err);
  }
  CheckTerminal(job);
}

void Session::CheckTerminal(PtyJob& job) {
  if (const std::string differ = ModesDiffer(before_, job.Modes()); !differ.empty()) {
    Fail("modes", std::string(job.ended() ? "after the end" : "while stopped") + ": " + differ);
  }
  if (const std::string left = ScreenLeft(job.output(), smcup_, rmcup_); !left.empty()) {
    Fail("screen", std::string(job.ended() ? "after the end: " : "while stopped: ") + left);
  }
}

void Session::CheckDriver() {
  const int sig = selfEnded_ ? SIGTERM : plan_.ending;
  const std::string atEnd = killed_ ? "" : ScanningKey();
  if (!killed_ && atEnd != keyBefore_) {
    Fail(EndsAsCtrlC(sig) ? "key-back" : "signal-quit",
         "the scanning key is " + atEnd + " after the end, " + keyBefore_ + " before");
  }
  // The next start on the terminal without forced results: what it finds is the session's.
  if (std::string_view(kTerminalInis[static_cast<size_t>(plan_.terminalIni)]).find("[faults]") !=
      std::string_view::npos) {
    test_support::WriteFile(home_ + "/terminal.ini", "");
  }
  const test_support::Finished next = Program(tools_.skvset, {}, "close\n");
  if (next.status != 0 || !next.err.empty()) {
    Fail("files",
         "the next start ended with status " + std::to_string(next.status) + ": " + next.err);
  }
  const test_support::Finished check = Program(tools_.skvread, {"check"}, "");
  if (check.status != 0) {
    Fail("files", "skvread check: " + check.out + check.err);
  }
  // Put back at the next start after a SIGKILL; left alone by it otherwise.
  const std::string key = ScanningKey();
  if (key != keyBefore_ && (killed_ || atEnd == keyBefore_)) {
    Fail(killed_ ? "kill-key-back" : "key-back",
         "the scanning key is " + key + " after the next start, " + keyBefore_ + " before");
  }
}

void Session::Run() {
  Prepare();
  PtyJob job(Start());
  pid_ = job.pid();
  if (!job.WaitTaken(5000)) {
    Fail("ended", "the tool did not take the terminal within five seconds");
  }
  for (const Action& a : plan_.actions) {
    if (job.WaitEnded(0)) {
      break;
    }
    Perform(job, a);
    ++done_;
  }
  End(job);
  job.Settle();
  if (!killed_) {
    CheckEnd(job);
  }
  CheckDriver();
}

std::string Session::Report() const {
  std::ostringstream text;
  text << "session " << plan_.seed << ": " << Describe(plan_, done_)
       << (selfEnded_ ? " (the tool had ended by itself)" : "")
       << (dialogAtEnd_ ? " (the calibration dialog open)" : "") << "\n";
  for (const Failure& f : failures_) {
    text << "  FAIL " << f.check << ": " << f.why << "\n";
  }
  // The tool's last driver calls, the next start's left out.
  std::vector<std::string> calls;
  for (const std::string& line : TextLines(test_support::ReadFile(home_ + "/journal.log"))) {
    if (line.find(" pid " + std::to_string(pid_) + " ") != std::string::npos) {
      calls.push_back(line);
    }
  }
  text << "  the tool's last driver calls:\n";
  for (size_t i = calls.size() > 4 ? calls.size() - 4 : 0; i < calls.size(); ++i) {
    text << "    " << calls[i] << "\n";
  }
  return text.str();
}

// ---------------------------------------------------------------------------------------------
// The run

// What a run found: the sessions by the way they ended, and the seeds that fail each check.
class Tally {
 public:
  Tally() {
    std::stringstream list(std::getenv("SKV_PTY_OFF") != nullptr ? std::getenv("SKV_PTY_OFF") : "");
    for (std::string name; std::getline(list, name, ',');) {
      off_.push_back(name);
    }
  }

  // Whether a failure of `check` fails the run.
  bool Judged(const std::string& check) const {
    return std::find(off_.begin(), off_.end(), check) == off_.end();
  }

  // Whether the session fails the run.
  bool Add(const Session& session) {
    ++endings_[session.selfEnded()                ? "by themselves"
               : session.plan().ending == SIGKILL ? "by SIGKILL"
               : session.plan().ending == SIGTERM ? "by SIGTERM"
                                                  : "by another signal"];
    dialogAtEnd_ += session.dialogAtEnd() ? 1 : 0;
    bool judged = false;
    for (const Failure& f : session.failures()) {
      std::vector<uint32_t>& seeds = failing_[f.check];
      if (seeds.empty() || seeds.back() != session.plan().seed) {
        seeds.push_back(session.plan().seed);
      }
      judged = judged || Judged(f.check);
    }
    return judged;
  }

  void Print(uint32_t first, uint32_t count, long long ms) const {
    std::printf("%u sessions from seed %u in %lld ms;", count, first, ms);
    for (const auto& [how, n] : endings_) {
      std::printf(" %d ended %s,", n, how.c_str());
    }
    std::printf(" %d with the calibration dialog open at their ending signal\n", dialogAtEnd_);
    for (const auto& [check, seeds] : failing_) {
      std::printf("  %s%s: %zu sessions fail, seeds", check.c_str(), Judged(check) ? "" : " (off)",
                  seeds.size());
      for (uint32_t s : seeds) {
        std::printf(" %u", s);
      }
      std::printf("\n");
    }
  }

 private:
  std::vector<std::string> off_;
  std::map<std::string, int> endings_;
  int dialogAtEnd_ = 0;
  std::map<std::string, std::vector<uint32_t>> failing_;
};

TEST(PtySessions, TheTerminalAndTheDriverAreGivenBackAfterEverySession) {
  signal(SIGPIPE, SIG_IGN);
  const char* dir = std::getenv("SKV_TEST_BINARY_DIR");
  ASSERT_NE(dir, nullptr) << "SKV_TEST_BINARY_DIR is not set";
  const Tools tools{std::string(dir) + "/bin/skvset", std::string(dir) + "/bin/skvread",
                    "/usr/bin/tput"};
  for (const std::string& tool : {tools.skvset, tools.skvread, tools.tput}) {
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " is missing";
  }
  const uint32_t first = EnvNumber("SKV_PTY_SEED", 1);
  const uint32_t count = EnvNumber("SKV_PTY_SESSIONS", 40);
  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t seed = first; seed < first + count; ++seed) {
    Session session(tools, MakePlan(seed));
    session.Run();
    if (tally.Add(session)) {
      ADD_FAILURE() << session.Report();
    } else if (count == 1) {
      std::printf("%s", session.Report().c_str());  // a session repeated by its seed
    }
  }
  tally.Print(first, count,
              std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count());
}

}  // namespace
}  // namespace e2e
