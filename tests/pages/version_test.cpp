// The Version page on the real runtime: the driver's two texts or the template's, asked once.

#include "pages/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/input_steps.h"
#include "tests/support/session_sheet.h"

namespace {

using test_support::SessionFixture;

struct VersionCase {
  const char* name;
  int32_t result;
  std::u16string driverText;  // written into the record as it stands, NUL or not
  std::u16string firmwareText;
  std::u16string shownDriver;
  std::u16string shownFirmware;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionPage : public ::testing::TestWithParam<VersionCase> {};

// Runs a sheet of the Version page and a plain page, showing the Version page twice.
TEST_P(VersionPage, ShowsTheDriversTextsOnce) {
  const VersionCase& c = GetParam();
  SessionFixture f;
  std::memset(&f.driver.scannerInfo, 0x5A, sizeof f.driver.scannerInfo);
  std::memcpy(f.driver.scannerInfo.driverVersion, c.driverText.data(),
              c.driverText.size() * sizeof(char16_t));
  std::memcpy(f.driver.scannerInfo.firmwareVersion, c.firmwareText.data(),
              c.firmwareText.size() * sizeof(char16_t));
  f.driver.Script("SKVGetScannerInfo", {c.result});
  std::vector<std::u16string> seen;
  auto look = [&](ui::Runtime& rt) {
    seen.push_back(rt.GetText(f.Page(0), resources::version::kDriverVersionText));
    seen.push_back(rt.GetText(f.Page(0), resources::version::kFirmwareVersionText));
  };
  f.frontEnd.Then(look)
      .Then(test_support::Tab(1))
      .Then(test_support::Tab(0))
      .Then(look)
      .Then(test_support::Ok());
  // Confirming the sheet on this page asks and saves nothing.
  EXPECT_EQ(test_support::RunBesideSharedPage(f.session, resources::kVersionTemplate,
                                              pages::MakeVersionPage(f.session)),
            1);

  EXPECT_EQ(seen, (std::vector<std::u16string>{c.shownDriver, c.shownFirmware, c.shownDriver,
                                               c.shownFirmware}));
  EXPECT_EQ(f.driver.ops(), std::vector<std::string>{"SKVGetScannerInfo"});
  EXPECT_TRUE(f.frontEnd.boxes().empty());
}

const std::u16string kFull(128, u'８');  // 128 units and no NUL

const VersionCase kCases[] = {
    {"DriverAnswers", 0, {u"Driver 1.4\0", 11}, {u"LE-2.07\0", 8}, u"Driver 1.4", u"LE-2.07"},
    {"EmptyTexts", 0, {u"\0", 1}, {u"\0", 1}, u"", u""},
    // The bytes after the first NUL are the driver's business.
    {"TextsEndAtTheFirstNul", 0, {u"A\0B", 3}, {u"C\0D", 3}, u"A", u"C"},
    {"FullTextsWithoutNul", 0, kFull, kFull, kFull, kFull},
    // Nothing but garbage: each slot is read to its end and not into the next.
    {"GarbageEverywhere", 0, u"", u"", std::u16string(128, u'\x5A5A'),
     std::u16string(128, u'\x5A5A')},
    {"DriverFails", -1, {u"X\0", 2}, {u"Y\0", 2}, u"Laser Scannerer Driver", u"Farmware"},
};

INSTANTIATE_TEST_SUITE_P(Answers, VersionPage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
