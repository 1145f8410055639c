// The choice tables through a real drop-down list: fill, value to position, position to value.

#include "pages/choice_list.h"

#include <gtest/gtest.h>

#include <string>

#include "pages/choice_tables.h"
#include "resources/resources.h"
#include "tests/pages/session_fixture.h"

namespace {

using pages::ShowRule;
using settings::ChoiceTable;

// The list is borrowed from the Code options template; the tests empty it and fill it themselves,
// so what that page does with it plays no part.
constexpr int kList = resources::code_options::kSymbologyList;

// `listed` is how many of the table's labels go into the list and may be fewer than the table has.
// The rule carries its own count of positions to compare, so a match can lie beyond the list, or
// the list can go on beyond the positions compared.
struct ChoiceCase {
  const char* name;
  const ChoiceTable* table;
  int listed;
  uint32_t stored;
  ShowRule rule;
  int position;       // -1 = no selection
  uint32_t readBack;  // what the field holds after reading the list back
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// Gain value 128 sits at position 4. With three labels listed that position does not exist, so
// nothing is selected and 128 is kept. Stored 0x180 has the low byte 0x80, so SearchByte finds
// position 4, and reading back gives the table's 128 instead of 0x180. Decode level 256 needs the
// full-width Search, since its low byte is 0. For the output destination, 3 and 4 are at positions
// 1 and 2, while 1 and 2 have no position.
const ChoiceCase kChoiceCases[] = {
    {.name = "DirectFirst",
     .table = &pages::readModeChoices,
     .listed = 2,
     .stored = 0,
     .rule = ShowRule::Direct(),
     .position = 0,
     .readBack = 0},
    {.name = "DirectLast",
     .table = &pages::suffixCodeChoices,
     .listed = 5,
     .stored = 4,
     .rule = ShowRule::Direct(),
     .position = 4,
     .readBack = 4},
    {.name = "DirectBeyondChoices",
     .table = &pages::readModeChoices,
     .listed = 2,
     .stored = 2,
     .rule = ShowRule::Direct(),
     .position = -1,
     .readBack = 2},
    {.name = "DirectHuge",
     .table = &pages::ledChoices,
     .listed = 3,
     .stored = 0xFFFFFFFF,
     .rule = ShowRule::Direct(),
     .position = -1,
     .readBack = 0xFFFFFFFF},
    {.name = "DecodeLevel256",
     .table = &pages::decodeLevelChoices,
     .listed = 3,
     .stored = 256,
     .rule = ShowRule::Search(3),
     .position = 2,
     .readBack = 256},
    {.name = "DecodeLevel256NotListed",
     .table = &pages::decodeLevelChoices,
     .listed = 2,
     .stored = 256,
     .rule = ShowRule::Search(2),
     .position = -1,
     .readBack = 256},
    {.name = "DecodeLevelUnknown",
     .table = &pages::decodeLevelChoices,
     .listed = 3,
     .stored = 2,
     .rule = ShowRule::Search(3),
     .position = -1,
     .readBack = 2},
    // Nothing found selects nothing, also where the list goes on past the positions compared.
    {.name = "SearchNotFoundBelowTheListSelectsNothing",
     .table = &pages::gainModeChoices,
     .listed = 5,
     .stored = 128,
     .rule = ShowRule::SearchByte(3),
     .position = -1,
     .readBack = 128},
    {.name = "GainAutoAsByte",
     .table = &pages::gainModeChoices,
     .listed = 5,
     .stored = 128,
     .rule = ShowRule::SearchByte(5),
     .position = 4,
     .readBack = 128},
    {.name = "GainAutoBeyondListed",
     .table = &pages::gainModeChoices,
     .listed = 3,
     .stored = 128,
     .rule = ShowRule::SearchByte(5),
     .position = -1,
     .readBack = 128},
    {.name = "GainByteComparesLowBits",
     .table = &pages::gainModeChoices,
     .listed = 5,
     .stored = 0x180,
     .rule = ShowRule::SearchByte(5),
     .position = 4,
     .readBack = 128},
    {.name = "GainUnknownWithEightListed",
     .table = &pages::gainModeChoices,
     .listed = 8,
     .stored = 7,
     .rule = ShowRule::SearchByte(5),
     .position = -1,
     .readBack = 7},
    {.name = "GainModeTwo",
     .table = &pages::gainModeChoices,
     .listed = 5,
     .stored = 2,
     .rule = ShowRule::SearchByte(5),
     .position = 2,
     .readBack = 2},
    {.name = "OutputKeyboard",
     .table = &pages::outputDestinationChoices,
     .listed = 3,
     .stored = 4,
     .rule = ShowRule::SearchByte(3),
     .position = 2,
     .readBack = 4},
    {.name = "OutputClipboard",
     .table = &pages::outputDestinationChoices,
     .listed = 3,
     .stored = 3,
     .rule = ShowRule::SearchByte(3),
     .position = 1,
     .readBack = 3},
    {.name = "OutputOneHasNoChoice",
     .table = &pages::outputDestinationChoices,
     .listed = 3,
     .stored = 1,
     .rule = ShowRule::SearchByte(3),
     .position = -1,
     .readBack = 1},
    {.name = "OutputTwoHasNoChoice",
     .table = &pages::outputDestinationChoices,
     .listed = 3,
     .stored = 2,
     .rule = ShowRule::SearchByte(3),
     .position = -1,
     .readBack = 2},
    {.name = "LearningOn",
     .table = &pages::decoderLearningChoices,
     .listed = 2,
     .stored = 1,
     .rule = ShowRule::Search(2),
     .position = 1,
     .readBack = 1},
    {.name = "LearningUnknown",
     .table = &pages::decoderLearningChoices,
     .listed = 2,
     .stored = 7,
     .rule = ShowRule::Search(2),
     .position = -1,
     .readBack = 7},
    {.name = "EmptyList",
     .table = &pages::filterModeChoices,
     .listed = 0,
     .stored = 1,
     .rule = ShowRule::Direct(),
     .position = -1,
     .readBack = 1},
};

class ChoiceList : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceList, ShowsAndReadsBack) {
  const ChoiceCase& c = GetParam();
  test_support::SessionFixture f;
  f.frontEnd.Then([&](ui::Runtime& rt) {
    const ui::Hwnd dialog = rt.ActiveWindow();
    rt.ListReset(dialog, kList);
    pages::Fill(rt, dialog, kList, *c.table, c.listed);
    ASSERT_EQ(rt.ListCount(dialog, kList), c.listed);
    // `controls` is indexed by place in the dialog and not by control id; the list is at index 1.
    const std::vector<std::u16string> items = rt.Inspect(dialog).controls[1].items;
    for (int k = 0; k < c.listed; ++k) {
      EXPECT_EQ(items.at(static_cast<size_t>(k)), c.table->labels[k].view()) << k;
    }
    // Selecting the first item beforehand makes the cases with position -1 meaningful: Show has to
    // clear a selection and not merely leave the list without one.
    rt.ListSelect(dialog, kList, 0);
    pages::Show(rt, dialog, kList, *c.table, c.stored, c.rule);
    EXPECT_EQ(rt.ListSelection(dialog, kList), c.position);
    if (c.position < 0) {
      EXPECT_EQ(rt.GetText(dialog, kList), u"");
    }
    // The stored value is passed in as the fallback. Without a selection it comes back unchanged,
    // as 7 does for the gain mode; with one, the value in the table's slot replaces it.
    EXPECT_EQ(pages::ReadBack(rt, dialog, kList, *c.table, c.stored), c.readBack);
    rt.EndDialog(dialog, 0);
  });
  // The window procedure does nothing, so the step above does all the work on the list. DialogBox
  // is modal and returns only after that step has called EndDialog.
  f.rt.DialogBox(
      resources::kCodeOptionsTemplate, ui::kNoWindow,
      [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) { return 0; }, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceList, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every listed position reads back the value of its own slot.
TEST(ChoiceListReadBack, EachPositionGivesItsSlotsValue) {
  test_support::SessionFixture f;
  f.frontEnd.Then([&](ui::Runtime& rt) {
    const ui::Hwnd dialog = rt.ActiveWindow();
    // In these tables values and positions differ, as with 128 at position 4, 256 at position 2
    // and 3 at position 1, so a ReadBack that returned the bare position would fail.
    for (const ChoiceTable* table :
         {&pages::gainModeChoices, &pages::decodeLevelChoices, &pages::outputDestinationChoices}) {
      // The three tables share one list, so the labels of the previous table must go before the
      // next ones are filled in.
      rt.ListReset(dialog, kList);
      const int n = pages::ChoiceCount(*table);
      pages::Fill(rt, dialog, kList, *table, n);
      for (int p = 0; p < n; ++p) {
        rt.ListSelect(dialog, kList, p);
        // 77 is passed as the stored value; since a position is selected, the slot's value must
        // come back and not this fallback.
        EXPECT_EQ(pages::ReadBack(rt, dialog, kList, *table, 77),
                  static_cast<uint32_t>(table->values[p]));
      }
    }
    rt.EndDialog(dialog, 0);
  });
  f.rt.DialogBox(
      resources::kCodeOptionsTemplate, ui::kNoWindow,
      [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) { return 0; }, 0);
}

}  // namespace
