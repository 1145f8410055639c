// The Scanner operation page on the real runtime: which lists it shows and where they close up
// to, their choices and selections, the four numbers, and what leaving the page stores.

#include "pages/scanner_operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resources.h"
#include "tests/pages/behaviour_harness.h"

namespace {

using namespace resources::scanner_operation;

using settings::AllOptions;
using settings::AvailableValueLists;
using test_support::BehaviourHarness;
using test_support::SetList;
using test_support::Step;

// TemplateRect looks up expected rectangles in the same template that the page runs with, so a
// change to the template's layout moves both together.
constexpr int kTemplate = resources::kScannerOperationTemplate;

// The eight lists top to bottom, each with a way to make the driver offer nothing for it.
struct ListRow {
  int id;
  // A withdrawn list is expected to hold 0 items instead of this count.
  int listed;  // with the driver's built-in lists
  // Called before the page runs, because the page must find the driver's list already empty.
  void (*withdraw)(AvailableValueLists&);
};

// The order is part of the data: index r is bit r of LayoutCase::offered and element r of
// LayoutCase::y. The loops run over r < 8, so a row added here needs those loops and each case's y
// extended as well.
const ListRow kListRows[] = {
    {kReadModeList, 2, [](AvailableValueLists& l) { SetList(l.readMode, {}); }},
    {kSwingAngleList, 4, [](AvailableValueLists& l) { SetList(l.swingAngleMode, {}); }},
    {kLaserFocusList, 2, [](AvailableValueLists& l) { SetList(l.laserFocus, {}); }},
    {kOutputDestinationList, 3, [](AvailableValueLists& l) { SetList(l.outputDestination, {}); }},
    {kSuffixCodeList, 5, [](AvailableValueLists& l) { SetList(l.suffixCode, {}); }},
    {kDecodeLevelList, 3, [](AvailableValueLists& l) { SetList(l.decodeLevel, {}); }},
    {kReadMethodList, 2, [](AvailableValueLists& l) { SetList(l.readMethod, {}); }},
    {kFilterModeList, 4, [](AvailableValueLists& l) { SetList(l.filterMode, {}); }},
};

// Captions, fields and arrows: they never move.
const int kNumberControls[] = {kVerifyCountCaption, kReadCountCaption, kReadTimeoutCaption,
                               kFilterStartCaption, kVerifyCountBox,   kVerifyCountArrows,
                               kReadCountBox,       kReadCountArrows,  kReadTimeoutBox,
                               kReadTimeoutArrows,  kFilterStartBox,   kFilterStartArrows};

// Gives the place a control has before the page moves anything. An unknown id is recorded as a
// failure without ending the test, and the zero rectangle returned lets the caller's comparison go
// on.
ui::Rect TemplateRect(int id) {
  for (const ui::ControlTemplate& c : resources::SkvsetModule().FindDialog(kTemplate)->controls) {
    if (c.id == id) {
      return {c.x, c.y, c.cx, c.cy};
    }
  }
  ADD_FAILURE() << "no control " << id << " in template " << kTemplate;
  return {};
}

// Ties a set of offered rows to the places expected for them. For offered = 0x81 bits 0 and 7 are
// set, so read mode stands at y 6, the filter list moves up to y 18, and the six rows between
// stand at -1.
struct LayoutCase {
  const char* name;
  unsigned offered;    // bit r: row r is offered
  std::vector<int> y;  // where each row's list stands, -1 for (-1, -1)
};

// GoogleTest calls this when it reports a parameter, so a failure shows the case's name instead of
// the bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ScannerOperationLayout : public ::testing::TestWithParam<LayoutCase> {};

// The steps are only collected here and run inside h.Run, so their lambdas can hold c and h by
// reference: both outlive the run. The lists have to be withdrawn before that call, and the checks
// must be steps because the controls exist only while the page is open.
TEST_P(ScannerOperationLayout, ShownListsCloseUpInRowOrder) {
  const LayoutCase& c = GetParam();
  BehaviourHarness h;
  for (int r = 0; r < 8; ++r) {
    if ((c.offered & (1u << r)) == 0) {
      kListRows[r].withdraw(h.driver.lists);
    }
  }
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    for (int r = 0; r < 8; ++r) {
      const ui::ControlState list = h.Control(kListRows[r].id);
      const bool shown = (c.offered & (1u << r)) != 0;
      EXPECT_EQ(list.visible, shown) << list.id;
      const ui::Rect want = TemplateRect(list.id);
      // Only the position may change; width and height stay those of the template. A shown list
      // has x 6 and a y that grows by 12 for each shown list above it, while a hidden one has -1
      // for both.
      EXPECT_EQ(list.rect, (ui::Rect{c.y[r] < 0 ? -1 : 6, c.y[r], want.width, want.height}))
          << list.id;
      // Hidden lists stay empty.
      EXPECT_EQ(static_cast<int>(list.items.size()), shown ? kListRows[r].listed : 0) << list.id;
    }
    for (int id : kNumberControls) {
      const ui::ControlState control = h.Control(id);
      EXPECT_TRUE(control.visible) << id;
      EXPECT_EQ(control.rect, TemplateRect(id)) << id;
    }
  });
  // Showing the page again does not move anything further.
  steps.push_back(test_support::Tab(1));
  steps.push_back(test_support::Tab(0));
  // Places worked out from where the lists stand now, rather than from fixed starting points,
  // would drift on this second showing.
  steps.push_back([&](ui::Runtime&) {
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(h.Control(kListRows[r].id).rect.y, c.y[r]) << kListRows[r].id;
    }
  });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session), steps);
}

// Each y follows from the mask by counting the set bits below the row: y = 6 + 12 * count. In 0xBB
// bits 2 and 6 are clear, so row 3 has two shown rows above it and stands at 30, and row 7 has
// five and stands at 66.
const LayoutCase kLayoutCases[] = {
    {"Everything", 0xFF, {6, 18, 30, 42, 54, 66, 78, 90}},
    {"Nothing", 0x00, {-1, -1, -1, -1, -1, -1, -1, -1}},
    {"ReadModeAndFilter", 0x81, {6, -1, -1, -1, -1, -1, -1, 18}},
    {"FilterAlone", 0x80, {-1, -1, -1, -1, -1, -1, -1, 6}},
    {"EveryOther", 0xAA, {-1, 6, -1, 18, -1, 30, -1, 42}},
    {"AllButReadMode", 0xFE, {-1, 6, 18, 30, 42, 54, 66, 78}},
    {"AllButFocusAndMethod", 0xBB, {6, 18, -1, 30, 42, 54, -1, 66}},
};

// The case name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Masks, ScannerOperationLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One usable entry in the last place is enough to show the list, even after seven empty ones. The
// values 7 and 9 are no choices of these lists, yet both captions still appear: for these two
// lists the driver's entries decide visibility, not the captions.
TEST(ScannerOperationPage, AListIsOfferedByAnyOfItsEntries) {
  BehaviourHarness h;
  SetList(h.driver.lists.readMode, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 7});
  SetList(h.driver.lists.laserFocus, {-1, -1, -1, -1, -1, -1, -1, 9});
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    EXPECT_TRUE(h.Control(kReadModeList).visible);
    EXPECT_EQ(h.Control(kReadModeList).items,
              (std::vector<std::u16string>{u"単発読み", u"連続読み"}));
    EXPECT_TRUE(h.Control(kLaserFocusList).visible);
    EXPECT_EQ(h.Control(kLaserFocusList).items.size(), 2u);
  });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session), steps);
}

// One list's round trip: what is stored before, what the page shows for it, what the user picks
// and what is stored afterwards. Position and stored value are separate fields because they differ
// for some lists; decode level position 2, for example, stands for 256.
struct ListCase {
  const char* name;
  void (*prepare)(BehaviourHarness&);  // the driver's lists and the stored value
  int id;
  std::vector<std::u16string> items;
  int selection;  // -1 = none
  // With -1 no selection step is added, and the case then checks that merely visiting the page
  // leaves the stored value alone.
  int choose;     // a position the user chooses, -1 for none
  // Returns uint32_t whatever the option's own type is, so that one comparison serves options of
  // different types.
  uint32_t (*field)(const AllOptions&);
  uint32_t stored;  // after leaving the page
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ScannerOperationLists : public ::testing::TestWithParam<ListCase> {};

// Prepares the driver and the options first, since the page takes both in when it is shown. The
// stored value is read after Tab(1) and before Close, so it is leaving the page that has to store
// it, not closing the sheet.
TEST_P(ScannerOperationLists, ShowsTheStoredChoiceAndStoresTheChosenOne) {
  const ListCase& c = GetParam();
  BehaviourHarness h;
  c.prepare(h);
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime& rt) {
    const ui::ControlState list = h.Control(c.id);
    EXPECT_TRUE(list.visible);
    EXPECT_EQ(list.items, c.items);
    EXPECT_EQ(list.selection, c.selection);
    // A stored value without a matching choice must leave the list's text blank as well; otherwise
    // the user would see a choice that is not the stored one.
    if (c.selection < 0) {
      EXPECT_EQ(rt.GetText(h.Page(0), c.id), u"");
    }
  });
  if (c.choose >= 0) {
    steps.push_back(test_support::Select(c.id, c.choose));
  }
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(c.field(h.settings.options), c.stored); });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session), steps);
}

// Positions 0, 1 and 2 stand for the values 0, 1 and 256, so the last position can't be used as
// its own value.
const std::vector<std::u16string> kDecodeLevels = {u"ﾃﾞｺｰﾄﾞﾚﾍﾞﾙ 標準", u"ﾃﾞｺｰﾄﾞﾚﾍﾞﾙ 高度",
                                                   u"ﾃﾞｺｰﾄﾞﾚﾍﾞﾙ 堅実"};
// Position 1 stands for the value 3 and position 2 for 4. The value 1 belongs to no position,
// which is why a case that stores 1 expects no selection.
const std::vector<std::u16string> kOutputs = {u"SKVﾊﾞｯﾌｧ出力", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ出力", u"ｷｰﾎﾞｰﾄﾞ出力"};

uint32_t DecodeLevel(const AllOptions& o) { return o.decodeLevel; }
uint32_t OutputDestination(const AllOptions& o) { return o.outputDestination; }

// Cases with an empty prepare depend on the default options selecting position 0. Those that
// change only the stored value depend on the fake driver's built-in lists for their items.
const ListCase kListCases[] = {
    {.name = "DecodeLevel256IsChosenAndShown",
     .prepare = [](BehaviourHarness& h) { h.settings.options.decodeLevel = 256; },
     .id = kDecodeLevelList,
     .items = kDecodeLevels,
     .selection = 2,
     .choose = 1,
     .field = DecodeLevel,
     .stored = 1},
    {.name = "DecodeLevelChoosesTheStrictOne",
     .prepare = [](BehaviourHarness&) {},
     .id = kDecodeLevelList,
     .items = kDecodeLevels,
     .selection = 0,
     .choose = 2,
     .field = DecodeLevel,
     .stored = 256},
    {.name = "DecodeLevelTwoOffered256HasNoChoice",
     .prepare =
         [](BehaviourHarness& h) {
           // Two entries give two choices, so the stored 256, which would be position 2, has no
           // place to be selected. Leaving without a choice must keep 256 rather than replace it
           // with one of the two on offer.
           SetList(h.driver.lists.decodeLevel, {0, 1});
           h.settings.options.decodeLevel = 256;
         },
     .id = kDecodeLevelList,
     .items = {kDecodeLevels[0], kDecodeLevels[1]},
     .selection = -1,
     .choose = -1,
     .field = DecodeLevel,
     .stored = 256},
    {.name = "DecodeLevelEmptyFirstEntryListsNothing",
     .prepare =
         [](BehaviourHarness& h) {
           // The -1 in front ends the choices before the 1 is reached, so there are no items. The
           // list is still visible, because visibility looks at the later entries too, and the
           // stored 1 survives although nothing could be selected.
           SetList(h.driver.lists.decodeLevel, {-1, 1});
           h.settings.options.decodeLevel = 1;
         },
     .id = kDecodeLevelList,
     .items = {},
     .selection = -1,
     .choose = -1,
     .field = DecodeLevel,
     .stored = 1},
    // A full list has no end mark: eight choices, the table's three and five empty ones.
    {.name = "DecodeLevelWithoutEndMarkListsEight",
     .prepare =
         [](BehaviourHarness& h) {
           // The choices past the third have empty captions but still count as items. The stored
           // 256 is selected at position 2, where its caption stands.
           SetList(h.driver.lists.decodeLevel, {0, 1, 256, 0, 1, 256, 0, 1});
           h.settings.options.decodeLevel = 256;
         },
     .id = kDecodeLevelList,
     .items = {kDecodeLevels[0], kDecodeLevels[1], kDecodeLevels[2], u"", u"", u"", u"", u""},
     .selection = 2,
     .choose = 1,
     .field = DecodeLevel,
     .stored = 1},
    {.name = "DecodeLevelFiveEntriesTheLastTwoStoreZero",
     .prepare =
         [](BehaviourHarness& h) {
           // The driver's list supplies the number of choices, not their values: position 4 holds
           // the driver's 4, yet choosing it stores 0, because the page has just three values of
           // its own to give.
           SetList(h.driver.lists.decodeLevel, {0, 1, 256, 3, 4});
           h.settings.options.decodeLevel = 256;
         },
     .id = kDecodeLevelList,
     .items = {kDecodeLevels[0], kDecodeLevels[1], kDecodeLevels[2], u"", u""},
     .selection = 2,
     .choose = 4,
     .field = DecodeLevel,
     .stored = 0},
    {.name = "OutputClipboardStoredAsThree",
     .prepare = [](BehaviourHarness& h) { h.settings.options.outputDestination = 3; },
     .id = kOutputDestinationList,
     .items = kOutputs,
     .selection = 1,
     .choose = 2,
     .field = OutputDestination,
     .stored = 4},
    {.name = "OutputOneHasNoChoiceAndIsKept",
     .prepare = [](BehaviourHarness& h) { h.settings.options.outputDestination = 1; },
     .id = kOutputDestinationList,
     .items = kOutputs,
     .selection = -1,
     .choose = -1,
     .field = OutputDestination,
     .stored = 1},
    {.name = "ReadModeTwoHasNoChoiceAndIsKept",
     .prepare = [](BehaviourHarness& h) { h.settings.options.readMode = 2; },
     .id = kReadModeList,
     .items = {u"単発読み", u"連続読み"},
     .selection = -1,
     .choose = -1,
     .field = [](const AllOptions& o) -> uint32_t { return o.readMode; },
     .stored = 2},
    {.name = "ReadModeContinuous",
     .prepare = [](BehaviourHarness&) {},
     .id = kReadModeList,
     .items = {u"単発読み", u"連続読み"},
     .selection = 0,
     .choose = 1,
     .field = [](const AllOptions& o) -> uint32_t { return o.readMode; },
     .stored = 1},
    {.name = "SwingAngleSmallToLarge",
     .prepare = [](BehaviourHarness& h) { h.settings.options.swingAngleMode = 3; },
     .id = kSwingAngleList,
     .items = {u"振れ角ﾓｰﾄﾞ ｵﾌ", u"振れ角ﾓｰﾄﾞ 大", u"振れ角ﾓｰﾄﾞ 中", u"振れ角ﾓｰﾄﾞ 小"},
     .selection = 3,
     .choose = 1,
     .field = [](const AllOptions& o) { return o.swingAngleMode; },
     .stored = 1},
    {.name = "LaserFocusOff",
     .prepare = [](BehaviourHarness& h) { h.settings.options.laserFocus = 1; },
     .id = kLaserFocusList,
     .items = {u"ﾚｰｻﾞ ﾌｫｰｶｽ ｵﾌ", u"ﾚｰｻﾞ ﾌｫｰｶｽ ｵﾝ"},
     .selection = 1,
     .choose = 0,
     .field = [](const AllOptions& o) { return o.laserFocus; },
     .stored = 0},
    {.name = "SuffixOffToTab",
     .prepare = [](BehaviourHarness& h) { h.settings.options.suffixCode = 4; },
     .id = kSuffixCodeList,
     .items = {u"追加ｺｰﾄﾞ CR", u"追加ｺｰﾄﾞ LF", u"追加ｺｰﾄﾞ CR+LF", u"追加ｺｰﾄﾞ TAB", u"追加ｺｰﾄﾞ ｵﾌ"},
     .selection = 4,
     .choose = 3,
     .field = [](const AllOptions& o) -> uint32_t { return o.suffixCode; },
     .stored = 3},
    {.name = "ReadMethodSteps",
     .prepare = [](BehaviourHarness&) {},
     .id = kReadMethodList,
     .items = {u"通常読み", u"段数読み"},
     .selection = 0,
     .choose = 1,
     .field = [](const AllOptions& o) -> uint32_t { return o.readMethod; },
     .stored = 1},
    {.name = "FilterSoftAndHard",
     .prepare = [](BehaviourHarness& h) { h.settings.options.filterMode = 1; },
     .id = kFilterModeList,
     .items = {u"ﾌｨﾙﾀ ｵﾌ", u"ｿﾌﾄﾌｨﾙﾀ ｵﾝ", u"ﾊｰﾄﾞﾌｨﾙﾀ ｵﾝ", u"ｿﾌﾄ+ﾊｰﾄﾞﾌｨﾙﾀ ｵﾝ"},
     .selection = 1,
     .choose = 3,
     .field = [](const AllOptions& o) { return o.filterMode; },
     .stored = 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScannerOperationLists, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A list that is hidden has no selection to store, so leaving the page must skip its option.
TEST(ScannerOperationPage, AHiddenListHoldsNothingAndKeepsItsField) {
  BehaviourHarness h;
  SetList(h.driver.lists.filterMode, {});
  SetList(h.driver.lists.outputDestination, {});
  // With nonzero values here, a page that wrote back the empty list's selection of -1, or a
  // default of 0, would fail the checks after Tab(1).
  h.settings.options.filterMode = 3;
  h.settings.options.outputDestination = 4;
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    for (int id : {kFilterModeList, kOutputDestinationList}) {
      EXPECT_FALSE(h.Control(id).visible);
      EXPECT_TRUE(h.Control(id).items.empty());
      EXPECT_EQ(h.Control(id).selection, -1);
    }
  });
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.settings.options.filterMode, 3u);
    EXPECT_EQ(h.settings.options.outputDestination, 4);
  });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session), steps);
}

// ---- The numbers

struct NumberBox {
  // The control that shows the number as text; it can hold values the arrows can't reach.
  int box;
  int arrows;
  // A pointer to member, so one loop can read and write the right option through options.*b.field.
  uint32_t AllOptions::*field;
  // Bounds of the arrows, both inclusive. They don't limit the stored number or typed text: 25
  // typed into the read count box is stored as 25 although the arrows end at 9.
  int low, high;
};

// The numbers test pairs its expected texts and positions with these rows by index, so reordering
// the rows means reordering those arrays too.
const NumberBox kBoxes[] = {
    {kVerifyCountBox, kVerifyCountArrows, &AllOptions::verifyCount, 0, 9},
    {kReadCountBox, kReadCountArrows, &AllOptions::readCount, 1, 9},
    {kReadTimeoutBox, kReadTimeoutArrows, &AllOptions::readTimeout, 1, 9},
    {kFilterStartBox, kFilterStartArrows, &AllOptions::filterStartTime, 1, 8},
};

// The box and its arrows may disagree: the text shows the stored number as a signed value, while
// the arrows take the nearest position in their range. So 25 gives position 9, -3 gives 1 and
// 2147483647 gives 8.
TEST(ScannerOperationPage, NumbersShowAsStoredWithTheArrowsInTheirRange) {
  BehaviourHarness h;
  h.settings.options.verifyCount = 3;
  h.settings.options.readCount = 25;                 // beyond the arrows
  h.settings.options.readTimeout = 0xFFFFFFFD;       // -3
  h.settings.options.filterStartTime = 2147483647u;  // the largest
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    const std::u16string texts[] = {u"3", u"25", u"-3", u"2147483647"};
    const int positions[] = {3, 9, 1, 8};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(h.Control(kBoxes[k].box).text, texts[k]) << kBoxes[k].box;
      const ui::ControlState arrows = h.Control(kBoxes[k].arrows);
      EXPECT_EQ(arrows.position, positions[k]) << kBoxes[k].arrows;
      EXPECT_EQ(arrows.low, kBoxes[k].low) << kBoxes[k].arrows;
      EXPECT_EQ(arrows.high, kBoxes[k].high) << kBoxes[k].arrows;
    }
  });
  // Nothing typed: leaving keeps every number, those outside the arrows' range too.
  steps.push_back(test_support::Tab(1));
  // Storing the arrows' position would turn 25 into 9, and converting the box's text would turn
  // 2147483647 into 2147483, its first seven characters. An untouched number therefore has to
  // bypass both.
  steps.push_back([&](ui::Runtime&) {
    EXPECT_EQ(h.settings.options.verifyCount, 3u);
    EXPECT_EQ(h.settings.options.readCount, 25u);
    EXPECT_EQ(h.settings.options.readTimeout, 0xFFFFFFFDu);
    EXPECT_EQ(h.settings.options.filterStartTime, 2147483647u);
  });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session), steps);
}

// The values are chosen by length: as signed text each is longer than seven characters, so
// converting that text again would give a different number.
struct KeptCase {
  const char* name;
  uint32_t value;  // stored in all four numbers
  bool hidden;     // the driver offers none of them
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class ScannerOperationVisit : public ::testing::TestWithParam<KeptCase> {};

// A visit reads back texts longer than the conversion's seven characters: the stored values
// stay, the hidden boxes' too, through a leave and an apply.
TEST_P(ScannerOperationVisit, KeepsNumbersLongerThanTheConversionReads) {
  const KeptCase& c = GetParam();
  BehaviourHarness h;
  for (const NumberBox& b : kBoxes) {
    h.settings.options.*b.field = c.value;
  }
  // Withdrawing the four pairs hides the boxes, but their options must still come through the
  // visit unchanged.
  if (c.hidden) {
    for (auto* pair : {&h.driver.lists.verifyCount, &h.driver.lists.readCount,
                       &h.driver.lists.readTimeout, &h.driver.lists.filterStartTime}) {
      SetList(*pair, {});
    }
  }
  // Used twice, after leaving the page and after returning to it, so a value damaged only by the
  // second showing is caught too. It checks visibility as well, to prove that the hidden cases
  // really ran with hidden boxes.
  const auto kept = [&](ui::Runtime&) {
    for (const NumberBox& b : kBoxes) {
      EXPECT_EQ(h.settings.options.*b.field, c.value) << b.box;
      EXPECT_EQ(h.Control(b.box).visible, !c.hidden) << b.box;
    }
  };
  // Tab(1) makes the page store its numbers and Tab(0) loads them again; Ok then applies, and the
  // answer Yes goes to the question that follows. Only after that is there a settings file to
  // inspect.
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session),
        {test_support::Tab(1), kept, test_support::Tab(0), kept, test_support::Ok(),
         test_support::Answer(ui::IDYES)});
  // Fatal on purpose of the next lines: they dereference the optional, which must not be empty.
  ASSERT_TRUE(h.driver.settingsFile.has_value());
  for (const NumberBox& b : kBoxes) {
    // The options in memory and the file are checked separately, since a correct value in one
    // doesn't prove the other. The member access b.field binds tighter than .*, so it needs no
    // parentheses.
    EXPECT_EQ((*h.driver.settingsFile).*b.field, c.value) << b.box;
  }
}

// Read back through seven characters, 10000000 would become 1000000 and -1000000 would become
// -100000, as the minus sign takes one of the seven. 0x80000000 is -2147483648 as a signed number
// and would become -214748.
const KeptCase kKeptCases[] = {
    {"TenMillion", 10000000, false},
    {"NineDigits", 123456789, false},
    {"MinusOneMillion", static_cast<uint32_t>(-1000000), false},
    {"Lowest", 0x80000000, false},
    {"NineDigitsHidden", 123456789, true},
    {"LowestHidden", 0x80000000, true},
};

INSTANTIATE_TEST_SUITE_P(Values, ScannerOperationVisit, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Separates the typed text from the text shown later, because the second is made from the stored
// number: " 7x" comes back as "7".
struct TypedCase {
  const char* name;
  int box;
  std::u16string text;
  uint32_t stored;
  std::u16string shown;  // when the page is shown again
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class ScannerOperationTyped : public ::testing::TestWithParam<TypedCase> {};

// Unlike an untouched number, typed text does go through the conversion when the page is left.
// Returning to the page then shows whether the box is filled from the stored number instead of
// keeping the typed text.
TEST_P(ScannerOperationTyped, StoresWhatTheTextSays) {
  const TypedCase& c = GetParam();
  BehaviourHarness h;
  std::vector<Step> steps;
  steps.push_back(test_support::Type(c.box, c.text));
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) {
    // Finds the option that belongs to the box through kBoxes, so a case names just the box.
    for (const NumberBox& b : kBoxes) {
      if (b.box == c.box) {
        EXPECT_EQ(h.settings.options.*b.field, c.stored);
      }
    }
  });
  // Shown again as stored.
  steps.push_back(test_support::Tab(0));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.Control(c.box).text, c.shown); });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session), steps);
}

// Typed numbers are not forced into the arrows' range: an empty read count stores 0 although its
// arrows start at 1. The text -12 is stored as 2^32 - 12, which is 0xFFFFFFF4, and shows as -12
// again.
const TypedCase kTypedCases[] = {
    {"ReadCountBeyondTheArrows", kReadCountBox, u"25", 25, u"25"},
    {"LettersOnly", kVerifyCountBox, u"abc", 0, u"0"},
    {"BlankSevenLetter", kReadTimeoutBox, u" 7x", 7, u"7"},
    {"EightDigitsGiveTheFirstSeven", kFilterStartBox, u"12345678", 1234567, u"1234567"},
    {"Negative", kVerifyCountBox, u"-12", 0xFFFFFFF4, u"-12"},
    {"Empty", kReadCountBox, u"", 0, u"0"},
    {"VeryLong", kReadTimeoutBox, std::u16string(32767, u'9'), 9999999, u"9999999"},
};

INSTANTIATE_TEST_SUITE_P(Texts, ScannerOperationTyped, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConversionCase {
  std::u16string text;
  int32_t value;
};

// The conversion looks at seven characters at most, and leading blanks and the sign count among
// them. It skips ASCII blanks, takes one optional sign and reads digits up to the first other
// character; without a digit the result is 0. So "-9999999" is cut to "-999999", and six blanks
// leave room for a single digit. Seven digits reach 9999999 at most, which always fits int32_t.
TEST(NumberFromText, ConvertsTheFirstSevenCharacters) {
  const ConversionCase cases[] = {
      {u"", 0},
      {u"0", 0},
      {u"7", 7},
      {u"25", 25},
      {u"007", 7},
      {u"  42", 42},
      {u"\t5", 5},
      {u"\r\n\v\f3", 3},
      {u"+8", 8},
      {u"-8", -8},
      {u"-", 0},
      {u"+", 0},
      {u"- 5", 0},
      {u"+-3", 0},
      {u"3.5", 3},
      {u"7a8", 7},
      {u"0x10", 0},
      {u"abc", 0},
      {u"１２", 0},  // full-width digits are not digits
      {u"\u3000"
       u"5",
       0},  // nor is an ideographic space a blank
      {u"9999999", 9999999},
      {u"12345678", 1234567},
      {u"-9999999", -999999},
      {u"99999999999", 9999999},
      {u"      5", 5},
      {u"       5", 0},  // the digit is the eighth character
      {u"-000001", -1},
      {u"2147483648", 2147483},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(pages::NumberFromText(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

struct PairCase {
  const char* name;
  // The low and high ends of the range the driver offers, with -1 for an empty one. All elements
  // are copied over the driver's pair, so a case must give exactly two.
  std::vector<int32_t> pair;
  bool shown;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ScannerOperationTimeout : public ::testing::TestWithParam<PairCase> {};

// One usable end is enough to keep the number on the page: {1, -1} and {-1, 9} both show it. When
// both ends are empty, the caption, box and arrows disappear together.
TEST_P(ScannerOperationTimeout, DisappearsOnlyWhenBothWordsAreEmpty) {
  const PairCase& c = GetParam();
  BehaviourHarness h;
  std::copy(c.pair.begin(), c.pair.end(), h.driver.lists.readTimeout);
  h.settings.options.readTimeout = 6;
  std::vector<Step> steps;
  steps.push_back([&](ui::Runtime&) {
    for (int id : {kReadTimeoutBox, kReadTimeoutArrows, kReadTimeoutCaption}) {
      EXPECT_EQ(h.Control(id).visible, c.shown) << id;
    }
    // The other three numbers keep their places.
    for (int id : {kVerifyCountCaption, kReadCountCaption, kFilterStartCaption, kVerifyCountBox,
                   kVerifyCountArrows, kReadCountBox, kReadCountArrows, kFilterStartBox,
                   kFilterStartArrows}) {
      EXPECT_TRUE(h.Control(id).visible) << id;
      EXPECT_EQ(h.Control(id).rect, TemplateRect(id)) << id;
    }
    // This holds for the hidden case too: the box is filled even when it can't be seen, and
    // leaving the page must still keep the 6.
    EXPECT_EQ(h.Control(kReadTimeoutBox).text, u"6");
  });
  steps.push_back(test_support::Tab(1));
  steps.push_back([&](ui::Runtime&) { EXPECT_EQ(h.settings.options.readTimeout, 6u); });
  steps.push_back(test_support::Close());
  h.Run(kTemplate, pages::MakeScannerOperationPage(h.session), steps);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ScannerOperationTimeout,
                         ::testing::Values(PairCase{"BothEmpty", {-1, -1}, false},
                                           PairCase{"LowOnly", {1, -1}, true},
                                           PairCase{"HighOnly", {-1, 9}, true},
                                           PairCase{"Both", {1, 9}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
