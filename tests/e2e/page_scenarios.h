#pragma once
// One scenario per page that changes a value: the script, what it prints and the value found in
// settings.ini afterwards. The Linux build runs them against bin/skvset on the stand-in, the
// Windows build against skvset.exe on the real sheet under Wine: where a line holds on both, the
// two runtimes show the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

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

struct PageScenario {
  const char* name;
  const char* terminal;                         // terminal.ini, "" for the built-in terminal
  std::map<std::string, std::string> settings;  // settings.ini first: the defaults but these
  std::string script;                           // the whole script
  std::vector<std::string> shown;               // lines of the output
  std::map<std::string, std::string> saved;     // "section key" -> value in settings.ini
  int questions = 1;                            // save questions asked
};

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

// What a run of the scenario's script must have done: its output lines, its save questions,
// nothing on standard error, the values in settings.ini and the same in the running driver's
// record (`skvread show running`).
inline void ExpectScenarioDone(const PageScenario& c, int status, const std::string& out,
                               const std::string& err, const std::string& settings,
                               const std::string& running) {
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");
  const std::vector<std::string> lines = TextLines(out);
  for (const std::string& line : c.shown) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(line, 0) == 0; }))
        << line << "\nnot in:\n"
        << out;
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kSaveQuestionBox), c.questions) << out;
  for (const auto& [where, value] : c.saved) {
    const std::string section = where.substr(0, where.find(' '));
    const std::string key = where.substr(where.find(' ') + 1);
    EXPECT_EQ(IniValue(settings, section, key), value) << where << " in settings.ini";
    EXPECT_EQ(IniValue(running, section, key), value) << where << " in the running record";
  }
}

inline void PrintTo(const PageScenario& c, std::ostream* os) { *os << c.name; }

inline const std::vector<PageScenario>& PageScenarios() {
  static const std::vector<PageScenario> scenarios = {
      {"ReadCodes",
       "",
       {},
       "show\nclick 1013\nshow\nok\nanswer yes\n",
       {"control 1013 check shown at=1,1 checked=1 text=\"Code39\"",
        "control 1013 check shown at=1,1 checked=0 text=\"Code39\""},
       {{"options enabledSymbologies", "0x0001FFFE"}}},
      {"CodeOptions",
       "",
       {},
       "tab 1\nselect 1049 3\nshow\nok\nanswer yes\n",
       {"control 1049 list shown at=10,71 sel=3 items=\"Start/Stopｺｰﾄﾞ有り\","
        "\"Start/Stopｺｰﾄﾞ無し\",\"FullASCII,Start/Stopｺｰﾄﾞ有り\",\"FullASCII,Start/Stopｺｰﾄﾞ無し\""},
       {{"symbology.0 outputFormat", "3"}}},
      {"ScannerOperation",
       "",
       {},
       "tab 2\nselect 1032 1\nshow\nok\nanswer yes\n",
       {"control 1032 list shown at=6,6 sel=1 items=\"単発読み\",\"連続読み\""},
       {{"options readMode", "1"}}},
      {"ScannerOperation2",
       "[values]\ngainMode = 0,128\ndecoderLearning =\n",
       {},
       "tab 3\nselect 1085 1\nshow\nok\nanswer yes\n",
       {"control 1085 list shown at=6,6 sel=1 items=\"ｹﾞｲﾝ ﾓｰﾄﾞ0\",\"ｹﾞｲﾝ ﾓｰﾄﾞ1\""},
       {{"options gainMode", "1"}}},
      {"ReadNotification",
       "",
       {},
       "tab 4\nselect 1029 2\nshow\nok\nanswer yes\n",
       {"control 1029 list shown at=6,6 sel=2 items=\"LED ｵﾌ\",\"LED ｵﾝ\",\"LED ｵﾝ (ｴﾗｰ時除く)\""},
       {{"options led", "2"}}},
      {"ReadKeys",
       "",
       {},
       "tab 5\nclick 1076\nshow\nok\nanswer yes\n",
       {"control 1076 check shown at=10,30 checked=0 text=\"右ﾄﾘｶﾞｰｷｰ\""},
       {{"options triggerKeys", "0x0001"}}},
      // Restoring the defaults saves them at once; the sheet's OK then has nothing to ask.
      {"Others",
       "",
       {{"enabledSymbologies", "0x00000005"}},
       "tab 6\nshow\nclick 1046\nanswer ok\nok\n",
       {"control 1046 button shown at=14,53 text=\"ﾃﾞﾌｫﾙﾄ設定に戻す\"",
        "msgbox caption=\"スキャナ設定\" text=\"デフォルト設定に戻しました\" flags=64"},
       {{"options enabledSymbologies", "0x0001FFFF"}},
       0},
  };
  return scenarios;
}

}  // namespace e2e
