// The script front-end over the fake driver: on Windows its commands are carried out on the
// platform's own sheet, message box and controls and `show` reads them back; on Linux on the
// stand-in. Both builds run it against the same expected text, so where it passes on both the
// two runtimes show the same.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/run_sheet.h"
#include "platform/ui/script/script_front_end.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/files.h"

namespace {

std::string ReadExpected(const std::string& name) {
  return test_support::ReadFile(std::string(SKV_SCRIPT_GOLDEN_DIR) + "/" + name);
}

struct ScriptRun {
  std::string out;
  std::string err;
  test_support::SessionFixture f;

  explicit ScriptRun(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream outText;
    std::ostringstream errText;
    script::ScriptFrontEnd frontEnd(in, outText, errText);
    f.rt.SetFrontEnd(&frontEnd);
    EXPECT_EQ(app::RunSheet(f.session), 0);
    f.rt.SetFrontEnd(nullptr);
    out = outText.str();
    err = errText.str();
  }
};

// Pages shown, a choice made, the sheet confirmed and the question answered: the controls as
// the runtime reads them back, the same on both. (The Scanner operation page is left out of
// `show`: its up-downs stand and read otherwise on the real controls; see docs/windows.md.)
TEST(ScriptOnBothRuntimes, ShowsTheSameAndSavesTheChoice) {
  ScriptRun run(
      "show\n"
      "tab 1\n"
      "tab 2\n"
      "select 1032 1\n"
      "tab 4\n"
      "show\n"
      "tab 5\n"
      "show\n"
      "tab 6\n"
      "show\n"
      "ok\n"
      "show\n"
      "answer yes\n");
  EXPECT_EQ(run.out, ReadExpected("pages_show.txt"));
  // A command other than an answer does not reach the windows under the open box.
  EXPECT_EQ(run.err, "error line 12: a message box is open\n");
  ASSERT_GE(run.f.Count("SKVSaveConfigFileEx"), 1);
  for (const test_support::DriverCall& call : run.f.driver.calls()) {
    if (call.op == "SKVSaveConfigFileEx") {
      EXPECT_EQ(call.options->readMode, 1);
    }
  }
}

}  // namespace
