#pragma once
// One scenario per page that changes a value: the script, the whole of what it prints
// (tests/e2e/golden/<name>.txt) and the values found in settings.ini afterwards. The Linux build
// runs them against bin/skvset on the stand-in, the Windows build against skvset.exe on the real
// sheet under Wine, both against the same expected output.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace e2e {

inline constexpr char kSaveQuestionBox[] =
    "msgbox caption=\"スキャナ設定ツール\" text=\"ini ファイルを保存しますか？\" flags=52";

// The lines of a program's output or a file, a line end of either platform taken off.
inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

// The value of `key` in section `section` of an ini text; empty when there is none.
inline std::string IniValue(const std::string& ini, const std::string& section,
                            const std::string& key) {
  bool inSection = false;
  for (const std::string& line : TextLines(ini)) {
    if (!line.empty() && line.front() == '[') {
      inSection = line == "[" + section + "]";
    } else if (inSection && line.rfind(key + " = ", 0) == 0) {
      return line.substr(key.size() + 3);
    }
  }
  return "";
}

// The driver's defaults (`skvread show defaults`) with other values for some [options] keys.
inline std::string DefaultsWith(const std::string& defaults,
                                const std::map<std::string, std::string>& values) {
  std::string text;
  for (const std::string& line : TextLines(defaults)) {
    const auto changed = values.find(line.substr(0, line.find(' ')));
    text += (changed != values.end() ? changed->first + " = " + changed->second : line) + "\n";
  }
  return text;
}

struct PageScenario {
  const char* name;
  const char* terminal;                         // terminal.ini, "" for the built-in terminal
  std::map<std::string, std::string> settings;  // settings.ini first: the defaults but these
  std::string script;                           // the whole script
  std::map<std::string, std::string> saved;     // "section key" -> value in settings.ini
};

inline void PrintTo(const PageScenario& c, std::ostream* os) { *os << c.name; }

// The one place the two runtimes' output differs in these scenarios: an up-down aligned right of
// its field takes the field's right edge on the real controls (tests/win32/real_controls_test.cpp
// shows it), so there the up-downs' places are left out of the comparison.
enum class Runtime { kStandIn, kRealControls };

inline std::string ComparedOutput(const std::string& out, Runtime runtime) {
  std::string text;
  for (std::string line : TextLines(out)) {
    const size_t at = line.find(" at=");
    if (runtime == Runtime::kRealControls && line.find(" updown ") != std::string::npos &&
        at != std::string::npos) {
      line.erase(at, line.find(' ', at + 1) - at);
    }
    text += line + "\n";
  }
  return text;
}

inline std::string ExpectedOutput(const PageScenario& c) {
  return test_support::ReadFile(std::string(SKV_E2E_GOLDEN_DIR) + "/" + c.name + ".txt");
}

// What a run of the scenario's script must have done: its output, nothing on standard error,
// the values in settings.ini and the same in the running driver's record (`skvread show
// running`).
inline void ExpectScenarioDone(const PageScenario& c, Runtime runtime, int status,
                               const std::string& out, const std::string& err,
                               const std::string& settings, const std::string& running) {
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");
  const std::string expected = ExpectedOutput(c);
  ASSERT_NE(expected, "") << "no " << c.name << ".txt in " << SKV_E2E_GOLDEN_DIR;
  EXPECT_EQ(ComparedOutput(out, runtime), ComparedOutput(expected, runtime));
  for (const auto& [where, value] : c.saved) {
    const std::string section = where.substr(0, where.find(' '));
    const std::string key = where.substr(where.find(' ') + 1);
    EXPECT_EQ(IniValue(settings, section, key), value) << where << " in settings.ini";
    EXPECT_EQ(IniValue(running, section, key), value) << where << " in the running record";
  }
}

inline const std::vector<PageScenario>& PageScenarios() {
  static const std::vector<PageScenario> scenarios = {
      {"ReadCodes",
       "",
       {},
       "show\nclick 1013\nshow\nok\nanswer yes\n",
       {{"options enabledSymbologies", "0x0001FFFE"}}},
      {"CodeOptions",
       "",
       {},
       "tab 1\nselect 1049 3\nshow\nok\nanswer yes\n",
       {{"symbology.0 outputFormat", "3"}}},
      {"ScannerOperation",
       "",
       {},
       "tab 2\nselect 1032 1\nshow\nok\nanswer yes\n",
       {{"options readMode", "1"}}},
      {"ScannerOperation2",
       "[values]\ngainMode = 0,128\ndecoderLearning =\n",
       {},
       "tab 3\nselect 1085 1\nshow\nok\nanswer yes\n",
       {{"options gainMode", "1"}}},
      {"ReadNotification",
       "",
       {},
       "tab 4\nselect 1029 2\nshow\nok\nanswer yes\n",
       {{"options led", "2"}}},
      {"ReadKeys",
       "",
       {},
       "tab 5\nclick 1076\nshow\nok\nanswer yes\n",
       {{"options triggerKeys", "0x0001"}}},
      // Restoring the defaults saves them at once; the sheet's OK then has nothing to ask.
      {"Others",
       "",
       {{"enabledSymbologies", "0x00000005"}},
       "tab 6\nshow\nclick 1046\nanswer ok\nok\n",
       {{"options enabledSymbologies", "0x0001FFFF"}}},
  };
  return scenarios;
}

}  // namespace e2e
