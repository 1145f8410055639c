// The script front-end over the real windows: commands carried out on the platform's own sheet,
// message box and controls, and `show` read back from them, with the fake driver underneath.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/run_sheet.h"
#include "platform/ui/script/script_front_end.h"
#include "tests/pages/session_fixture.h"

namespace {

bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string each; std::getline(in, each);) {
    if (each == line) {
      return true;
    }
  }
  return false;
}

TEST(ScriptOnTheRealSheet, ChoosesShowsAndSavesThroughTheRealWindows) {
  test_support::SessionFixture f;
  std::istringstream in(
      "tab 2\n"
      "select 1032 1\n"
      "show\n"
      "ok\n"
      "show\n"
      "answer yes\n");
  std::ostringstream out;
  std::ostringstream err;
  script::ScriptFrontEnd frontEnd(in, out, err);
  f.rt.SetFrontEnd(&frontEnd);
  EXPECT_EQ(app::RunSheet(f.session), 0);
  f.rt.SetFrontEnd(nullptr);

  const std::string shown = out.str();
  EXPECT_TRUE(HasLine(shown, "window sheet caption=\"スキャナ設定ツール\" page=2 tab=\"ｽｷｬﾅ動作\""))
      << shown;
  EXPECT_NE(shown.find("control 1032 list shown at=6,6 sel=1 items=\"単発読み\",\"連続読み\""),
            std::string::npos)
      << shown;
  EXPECT_TRUE(HasLine(
      shown,
      "msgbox caption=\"スキャナ設定ツール\" text=\"ini ファイルを保存しますか？\" flags=52"))
      << shown;
  // A command other than an answer does not reach the windows under the open box.
  EXPECT_NE(err.str().find("error line 5"), std::string::npos) << err.str();
  ASSERT_GE(f.Count("SKVSaveConfigFileEx"), 1);
  for (const test_support::DriverCall& call : f.driver.calls()) {
    if (call.op == "SKVSaveConfigFileEx") {
      EXPECT_EQ(call.options->readMode, 1);
    }
  }
}

}  // namespace
