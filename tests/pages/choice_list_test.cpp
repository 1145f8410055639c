// The choice tables through a real drop-down list: fill, value to position, position to value.

#include "pages/choice_list.h"

#include <gtest/gtest.h>

#include <string>

#include "pages/choice_tables.h"
#include "tests/pages/session_fixture.h"

namespace {

using pages::ShowRule;
using settings::ChoiceTable;

constexpr int kList = 1003;  // a drop-down list of template 104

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

const ChoiceCase kChoiceCases[] = {
    {"DirectFirst", &pages::readModeChoices, 2, 0, ShowRule::Direct(), 0, 0},
    {"DirectLast", &pages::suffixCodeChoices, 5, 4, ShowRule::Direct(), 4, 4},
    {"DirectBeyondChoices", &pages::readModeChoices, 2, 2, ShowRule::Direct(), -1, 2},
    {"DirectHuge", &pages::ledChoices, 3, 0xFFFFFFFF, ShowRule::Direct(), -1, 0xFFFFFFFF},
    {"DecodeLevel256", &pages::decodeLevelChoices, 3, 256, ShowRule::Search(3), 2, 256},
    {"DecodeLevel256NotListed", &pages::decodeLevelChoices, 2, 256, ShowRule::Search(2), -1, 256},
    {"DecodeLevelUnknown", &pages::decodeLevelChoices, 3, 2, ShowRule::Search(3), -1, 2},
    {"GainAutoAsByte", &pages::gainModeChoices, 5, 128, ShowRule::SearchByte(5), 4, 128},
    {"GainAutoBeyondListed", &pages::gainModeChoices, 3, 128, ShowRule::SearchByte(5), -1, 128},
    {"GainByteComparesLowBits", &pages::gainModeChoices, 5, 0x180, ShowRule::SearchByte(5), 4, 128},
    {"GainUnknownWithEightListed", &pages::gainModeChoices, 8, 7, ShowRule::SearchByte(5), -1, 7},
    {"GainModeTwo", &pages::gainModeChoices, 5, 2, ShowRule::SearchByte(5), 2, 2},
    {"OutputKeyboard", &pages::outputDestinationChoices, 3, 4, ShowRule::SearchByte(3), 2, 4},
    {"OutputClipboard", &pages::outputDestinationChoices, 3, 3, ShowRule::SearchByte(3), 1, 3},
    {"OutputOneHasNoChoice", &pages::outputDestinationChoices, 3, 1, ShowRule::SearchByte(3), -1,
     1},
    {"OutputTwoHasNoChoice", &pages::outputDestinationChoices, 3, 2, ShowRule::SearchByte(3), -1,
     2},
    {"LearningOn", &pages::decoderLearningChoices, 2, 1, ShowRule::Search(2), 1, 1},
    {"LearningUnknown", &pages::decoderLearningChoices, 2, 7, ShowRule::Search(2), -1, 7},
    {"EmptyList", &pages::filterModeChoices, 0, 1, ShowRule::Direct(), -1, 1},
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
    const std::vector<std::u16string> items = rt.Inspect(dialog).controls[1].items;
    for (int k = 0; k < c.listed; ++k) {
      EXPECT_EQ(items.at(static_cast<size_t>(k)), c.table->labels[k].view()) << k;
    }
    rt.ListSelect(dialog, kList, 0);
    pages::Show(rt, dialog, kList, *c.table, c.stored, c.rule);
    EXPECT_EQ(rt.ListSelection(dialog, kList), c.position);
    if (c.position < 0) {
      EXPECT_EQ(rt.GetText(dialog, kList), u"");
    }
    EXPECT_EQ(pages::ReadBack(rt, dialog, kList, *c.table, c.stored), c.readBack);
    rt.EndDialog(dialog, 0);
  });
  f.rt.DialogBox(
      104, ui::kNoWindow, [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) { return 0; }, 0);
  EXPECT_EQ(f.frontEnd.stepsLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceList, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every listed position reads back the value of its own slot.
TEST(ChoiceListReadBack, EachPositionGivesItsSlotsValue) {
  test_support::SessionFixture f;
  f.frontEnd.Then([&](ui::Runtime& rt) {
    const ui::Hwnd dialog = rt.ActiveWindow();
    for (const ChoiceTable* table :
         {&pages::gainModeChoices, &pages::decodeLevelChoices, &pages::outputDestinationChoices}) {
      rt.ListReset(dialog, kList);
      const int n = pages::ChoiceCount(*table);
      pages::Fill(rt, dialog, kList, *table, n);
      for (int p = 0; p < n; ++p) {
        rt.ListSelect(dialog, kList, p);
        EXPECT_EQ(pages::ReadBack(rt, dialog, kList, *table, 77),
                  static_cast<uint32_t>(table->values[p]));
      }
    }
    rt.EndDialog(dialog, 0);
  });
  f.rt.DialogBox(
      104, ui::kNoWindow, [](ui::Hwnd, uint32_t, uintptr_t, intptr_t) { return 0; }, 0);
}

}  // namespace
