// RunSheet, its page table and its sheet callback.

#include "app/run_sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "pages/apply_step.h"
#include "platform/shell/shell.h"
#include "resources/resources.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/input_steps.h"
#include "tests/support/sheet_pages.h"

namespace {

using test_support::SessionFixture;

// Steps passed to Then are queued before RunSheet is called and run while it waits on a box or
// sheet, so each test scripts its input first and checks the results afterwards. Here the step
// runs with the error box up: no sheet may exist yet, and OK dismisses the box so that RunSheet
// can return 1.
TEST(RunSheet, FailingDiscoveryShowsOneBoxAndNoSheet) {
  SessionFixture f;
  f.driver.SetDefaultResult("SKVGetAvailableOptions", -1);
  f.frontEnd.Then([&](ui::Runtime& rt) {
    EXPECT_EQ(f.Sheet(), ui::kNoWindow);
    EXPECT_TRUE(rt.InputAnswer(ui::IDOK)) << rt.LastInputError();
  });
  EXPECT_EQ(app::RunSheet(f.session), 1);
  ASSERT_EQ(f.frontEnd.boxes().size(), 1u);
  const auto& box = f.frontEnd.boxes()[0];
  EXPECT_EQ(box.text, u"設定内容の読み込みに失敗しました");
  EXPECT_EQ(box.caption, u"スキャナ設定");
  EXPECT_EQ(box.flags, ui::MB_ICONHAND);
  EXPECT_EQ(box.owner, ui::kNoWindow);
  // A failed start leaves No, whereas a sheet that opened and was not yet asked to save holds
  // NotAsked.
  EXPECT_EQ(f.apply.saveState, pages::SaveState::No);
}

TEST(RunSheet, OpensOnReadCodesWithTheTabsInTableOrder) {
  SessionFixture f;
  f.frontEnd.Then([&](ui::Runtime& rt) {
    const ui::WindowState sheet = rt.Inspect(f.Sheet());
    EXPECT_EQ(sheet.title, u"スキャナ設定ツール");
    EXPECT_EQ(sheet.owner, ui::kNoWindow);
    EXPECT_EQ(sheet.iconId, resources::kAppIcon);
    // The callback reached the sheet: its pop-up bit cleared, the rest of the style kept.
    EXPECT_EQ(sheet.sheetVersion, 526);
    EXPECT_EQ(sheet.style & ui::WS_POPUP, 0u);
    EXPECT_EQ(sheet.style & ui::WS_CAPTION, ui::WS_CAPTION);
    EXPECT_EQ(sheet.currentPage, 0);
    EXPECT_EQ(sheet.tabs,
              (std::vector<std::u16string>{u"読取ｺｰﾄﾞ", u"ｺｰﾄﾞｵﾌﾟｼｮﾝ", u"ｽｷｬﾅ動作", u"ｽｷｬﾅ動作2",
                                           u"読取通知", u"読取ｷｰ", u"その他", u"ﾊﾞｰｼﾞｮﾝ情報"}));
    // Only the start page exists yet.
    ASSERT_EQ(sheet.pages.size(), 8u);
    // Pages are created lazily, on first selection, so the other seven handles stay kNoWindow
    // until their tabs are visited.
    EXPECT_NE(sheet.pages[0], ui::kNoWindow);
    for (size_t i = 1; i < sheet.pages.size(); ++i) {
      EXPECT_EQ(sheet.pages[i], ui::kNoWindow) << i;
    }
    EXPECT_EQ(f.apply.saveState, pages::SaveState::NotAsked);
    EXPECT_EQ(std::u16string(f.title.text), u"スキャナ設定ツール");
    EXPECT_TRUE(rt.InputClose()) << rt.LastInputError();
  });
  EXPECT_EQ(app::RunSheet(f.session), 0);
  // Opening and closing without an edit costs one driver call, so nothing else is read or written.
  EXPECT_EQ(f.driver.ops(), std::vector<std::string>{"SKVGetAvailableOptions"});
}

// What every page answers alike: window activation, of either kind, hides the Start icon on the
// sheet and stays unhandled; becoming the current page alone does not.
TEST(RunSheet, EveryPageHidesTheStartIconOnActivation) {
  SessionFixture f;
  for (int index = 0; index < app::kPageCount; ++index) {
    // Clearing the flags before the tab switch lets the next step prove that the switch itself did
    // not set them. Index is captured by value because the steps run after this loop has ended.
    f.frontEnd.Then([&f](ui::Runtime& rt) { rt.Shell(f.Sheet()).fullScreen = 0; });
    if (index > 0) {
      f.frontEnd.Then(test_support::Tab(index));
    }
    f.frontEnd.Then([&f, index](ui::Runtime& rt) {
      EXPECT_EQ(rt.Shell(f.Sheet()).fullScreen, 0u) << index;
      for (uintptr_t kind : {ui::WA_INACTIVE, ui::WA_ACTIVE}) {
        // Reset for each kind, otherwise the second activation could pass on the flag left by the
        // first.
        rt.Shell(f.Sheet()).fullScreen = 0;
        EXPECT_EQ(rt.Send(f.Page(index), ui::WM_ACTIVATE, kind), 0) << index;
        EXPECT_EQ(rt.Shell(f.Sheet()).fullScreen, shell::SHFS_HIDESTARTICON) << index;
        EXPECT_EQ(rt.Shell(f.Page(index)).fullScreen, 0u) << index;
      }
    });
  }
  f.frontEnd.Then(test_support::Close());
  EXPECT_EQ(app::RunSheet(f.session), 0);
  EXPECT_TRUE(f.frontEnd.boxes().empty());
}

TEST(RunSheet, PageTableRecords) {
  SessionFixture f;
  const app::PageTable table = app::MakePageTable(f.session);
  for (size_t i = 0; i < table.size(); ++i) {
    // Ten four-byte fields make 40, the 32-bit record layout. With flags 0 the optional icon,
    // title, callback and reference count are unused, and the tab captions come from the dialog
    // templates.
    EXPECT_EQ(table[i].size, 40u) << i;
    EXPECT_EQ(table[i].flags, 0u) << i;
    EXPECT_EQ(table[i].instance, &f.session.instance) << i;
    EXPECT_EQ(table[i].templateId, test_support::kSheetTemplates[i]) << i;
    EXPECT_EQ(table[i].icon, nullptr) << i;
    EXPECT_EQ(table[i].title, nullptr) << i;
    EXPECT_TRUE(static_cast<bool>(table[i].proc)) << i;
    EXPECT_EQ(table[i].param, 0) << i;
    EXPECT_EQ(table[i].callback, nullptr) << i;
    EXPECT_EQ(table[i].refCount, nullptr) << i;
  }
}

struct StyleCase {
  uint32_t before;
  uint32_t after;
};

std::string Hex(uint32_t value) {
  // Eight hex digits and the terminator.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Has to share StyleCase's namespace for GoogleTest to find it by argument-dependent lookup;
// failures would otherwise show raw bytes.
void PrintTo(const StyleCase& c, std::ostream* os) {
  *os << "0x" << Hex(c.before) << " -> 0x" << Hex(c.after);
}

class PreCreate : public ::testing::TestWithParam<StyleCase> {};

TEST_P(PreCreate, ClearsOnlyThePopUpBitOfAnUnalignedField) {
  alignas(8) unsigned char buffer[16];
  // A distinct value in each byte makes a stray write outside the field visible.
  for (size_t i = 0; i < sizeof buffer; ++i) {
    buffer[i] = static_cast<unsigned char>(0xA0 + i);
  }
  unsigned char* field = buffer + 3;  // never 4-aligned
  // Stored byte by byte in little-endian order, which needs no alignment: 0x80C000C8 becomes C8 00
  // C0 80, so the pop-up bit sits in field[3].
  for (int i = 0; i < 4; ++i) {
    field[i] = static_cast<unsigned char>(GetParam().before >> (8 * i));
  }
  EXPECT_EQ(
      app::SheetCallback(ui::kNoWindow, ui::PSCB_PRECREATE, reinterpret_cast<intptr_t>(field)), 0);
  uint32_t after = 0;
  for (int i = 0; i < 4; ++i) {
    after |= static_cast<uint32_t>(field[i]) << (8 * i);
  }
  EXPECT_EQ(after, GetParam().after);
  // The field covers bytes 3 to 6; the rest must keep their pattern.
  for (size_t i = 0; i < sizeof buffer; ++i) {
    if (i < 3 || i >= 7) {
      EXPECT_EQ(buffer[i], static_cast<unsigned char>(0xA0 + i)) << i;
    }
  }
}

// The third case starts with the bit already clear, so toggling instead of clearing would fail it.
INSTANTIATE_TEST_SUITE_P(Styles, PreCreate,
                         ::testing::Values(StyleCase{0x80C000C8, 0x00C000C8},
                                           StyleCase{0xFFFFFFFF, 0x7FFFFFFF},
                                           StyleCase{0x7FFFFFFF, 0x7FFFFFFF},
                                           StyleCase{0x80000000, 0x00000000}),
                         [](const auto& info) { return "From" + Hex(info.param.before); });

// The parameter is 0 here, so the callback may treat it as a pointer to the style only for
// PSCB_PRECREATE.
TEST(SheetCallback, AnswersTheVersionAndNothingElse) {
  EXPECT_EQ(app::SheetCallback(ui::kNoWindow, ui::PSCB_GETVERSION, 0), 526);
  EXPECT_EQ(app::SheetCallback(ui::kNoWindow, 1, 0), 0);
  EXPECT_EQ(app::SheetCallback(ui::kNoWindow, 4, 0), 0);
}

}  // namespace
