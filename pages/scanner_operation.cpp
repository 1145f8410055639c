/*
 * Drives a page of lists and number boxes from two constant tables, so that one loop serves the
 * lists and another the numbers. Create hides the lists that are not offered, closes up the rest,
 * fills them and sets the arrows' ranges before any value is shown. Activate shows the values
 * again and hides the numbers that are not offered; ReadBackPage carries the controls back into
 * the session's options. Showing and reading back go through the same SettingOf and StoredText, so
 * both sides apply one rule to a control.
 */
#include "pages/scanner_operation.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "pages/behaviour_page.h"
#include "pages/choice_tables.h"
#include "resources/resources.h"
#include "settings/catalogue.h"

namespace pages {
namespace {

using namespace resources::scanner_operation;
using settings::AllOptions;
using settings::AvailableValueLists;

constexpr int kRows = 8;
constexpr int kCountFromDriver = -1;  // the decodeLevel count rule
constexpr ui::Point kOffPage{-1, -1};
constexpr size_t kNumberChars = 7;

// Gives each list a plain function of its own, whose address fits the pointer in Row.
template <auto list>
bool Offered(const AvailableValueLists& lists) {
  return AnyOffered(lists.*list);
}

// The lists top to bottom: the template's order, and the order in which they close up.
struct Row {
  ChoiceSetting setting;
  bool (*offered)(const AvailableValueLists&);
  int listed;  // choices listed
};

// valueOrder names these rows by index, so moving or inserting a row means renumbering it there.
constexpr std::array<Row, kRows> rows{{
    {{kReadModeList, &readModeChoices, &AllOptions::readMode, ShowRule::Direct()},
     Offered<&AvailableValueLists::readMode>,
     2},
    {{kSwingAngleList, &swingAngleModeChoices, &AllOptions::swingAngleMode, ShowRule::Direct()},
     Offered<&AvailableValueLists::swingAngleMode>,
     4},
    {{kLaserFocusList, &laserFocusChoices, &AllOptions::laserFocus, ShowRule::Direct()},
     Offered<&AvailableValueLists::laserFocus>,
     2},
    {{kOutputDestinationList, &outputDestinationChoices, &AllOptions::outputDestination,
      ShowRule::SearchByte(kOutputDestinationBound)},
     Offered<&AvailableValueLists::outputDestination>,
     3},
    {{kSuffixCodeList, &suffixCodeChoices, &AllOptions::suffixCode, ShowRule::Direct()},
     Offered<&AvailableValueLists::suffixCode>,
     5},
    {{kDecodeLevelList, &decodeLevelChoices, &AllOptions::decodeLevel, ShowRule::Search(0)},
     Offered<&AvailableValueLists::decodeLevel>,
     kCountFromDriver},
    {{kReadMethodList, &readMethodChoices, &AllOptions::readMethod, ShowRule::Direct()},
     Offered<&AvailableValueLists::readMethod>,
     2},
    {{kFilterModeList, &filterModeChoices, &AllOptions::filterMode, ShowRule::Direct()},
     Offered<&AvailableValueLists::filterMode>,
     4},
}};

// Checked at compile time: a fixed count must equal the size of its table, so adding a choice to a
// table without updating its row stops the build. The decode level is exempt from that test
// because its count is known only at run time.
constexpr bool RowsFitTheirTables() {
  for (const Row& row : rows) {
    if (!RuleFitsField(row.setting) ||
        (row.listed != kCountFromDriver && row.listed != ChoiceCount(*row.setting.table))) {
      return false;
    }
  }
  return true;
}
static_assert(RowsFitTheirTables());

// Display and Read-back take the byte fields first, then the 32-bit ones.
constexpr std::array<int, kRows> valueOrder{0, 3, 4, 6, 7, 1, 2, 5};

struct Number {
  uint32_t AllOptions::*field;
  int32_t (AvailableValueLists::*pair)[2];
  int box;
  int arrows;
  int caption;
  // The range binds the arrows only; ReadBackPage does not hold typed text to it.
  int low;
  int high;
};

constexpr std::array numbers{
    Number{&AllOptions::verifyCount, &AvailableValueLists::verifyCount, kVerifyCountBox,
           kVerifyCountArrows, kVerifyCountCaption, 0, 9},
    Number{&AllOptions::readCount, &AvailableValueLists::readCount, kReadCountBox, kReadCountArrows,
           kReadCountCaption, 1, 9},
    Number{&AllOptions::readTimeout, &AvailableValueLists::readTimeout, kReadTimeoutBox,
           kReadTimeoutArrows, kReadTimeoutCaption, 1, 9},
    Number{&AllOptions::filterStartTime, &AvailableValueLists::filterStartTime, kFilterStartBox,
           kFilterStartArrows, kFilterStartCaption, 1, 8},
};

// Entries before the first -1; a full list has no end mark and counts 8.
int DecodeLevelCount(const AvailableValueLists& lists) {
  // For example, a list of 1, 2, 3, -1 counts 3, and a list that starts with -1 counts 0.
  const auto& list = lists.decodeLevel;
  return static_cast<int>(std::find(std::begin(list), std::end(list), -1) - std::begin(list));
}

// Create fills by this count and SettingOf searches by it, which keeps the decode level's bound
// equal to the entries in its list.
int Listed(const Row& row, const AvailableValueLists& lists) {
  return row.listed == kCountFromDriver ? DecodeLevelCount(lists) : row.listed;
}

// The decode level is searched among the choices it lists.
ChoiceSetting SettingOf(const Row& row, const AvailableValueLists& lists) {
  // The table is constant, so the bound is set in a copy: with three levels offered, the rule's 0
  // becomes 3.
  ChoiceSetting setting = row.setting;
  if (row.listed == kCountFromDriver) {
    setting.rule.bound = Listed(row, lists);
  }
  return setting;
}

int32_t Stored(const Session& session, const Number& number) {
  // The unsigned field is read as signed: 0xFFFFFFFF shows as -1.
  return static_cast<int32_t>(session.settings.options.*number.field);
}

// The text Display gives a box: the stored value in signed decimal.
std::u16string StoredText(const Session& session, const Number& number) {
  return settings::DecimalText(Stored(session, number));
}

void Display(Session& session, ui::Hwnd page) {
  const AvailableValueLists& lists = session.capabilities.lists;
  for (int r : valueOrder) {
    ShowSetting(session, page, SettingOf(rows[r], lists));
  }
  for (const Number& number : numbers) {
    session.ui.SetUpDownPos(page, number.arrows, Stored(session, number));
  }
  // The texts after the positions, so that a value outside the arrows' range shows as stored.
  for (const Number& number : numbers) {
    session.ui.SetText(page, number.box, StoredText(session, number));
  }
}

void HideNumbers(Session& session, ui::Hwnd page) {
  for (const Number& number : numbers) {
    // A number goes as a whole: box, arrows and caption are hidden together, and nothing in these
    // steps shows them again.
    if (!AnyOffered(session.capabilities.lists.*number.pair)) {
      for (int id : {number.box, number.arrows, number.caption}) {
        session.ui.ShowControl(page, id, false);
      }
    }
  }
}

void Create(Session& session, ui::Hwnd page) {
  ui::Runtime& rt = session.ui;
  const AvailableValueLists& lists = session.capabilities.lists;
  std::array<bool, kRows> shown{};
  std::array<ui::Point, kRows> slots{};
  for (int r = 0; r < kRows; ++r) {
    shown[r] = rows[r].offered(lists);
    if (!shown[r]) {
      rt.ShowControl(page, rows[r].setting.id, false);
    }
    // The slot of a hidden list is recorded too, since a shown one may move into it. All positions
    // are read before the next loop moves anything; reading and moving in one pass could pick up a
    // position already changed.
    slots[r] = rt.ControlTopLeft(page, rows[r].setting.id);
  }
  // The shown lists take the slots from the top in row order; the others leave the page.
  size_t next = 0;
  for (int r = 0; r < kRows; ++r) {
    // If rows 1 and 2 are not offered, row 3 takes slot 1 and row 4 slot 2. next never passes r,
    // so it stays within the array.
    rt.MoveControl(page, rows[r].setting.id, shown[r] ? slots[next++] : kOffPage);
  }
  for (int r = 0; r < kRows; ++r) {
    if (shown[r]) {
      Fill(rt, page, rows[r].setting.id, *rows[r].setting.table, Listed(rows[r], lists));
    }
  }
  for (const Number& number : numbers) {
    rt.SetUpDownRange(page, number.arrows, number.low, number.high);
  }
  // Values come last, once the lists have their entries and the arrows their ranges.
  Display(session, page);
}

void Activate(Session& session, ui::Hwnd page) {
  Display(session, page);
  // Create leaves the numbers alone, so this call is what hides them.
  HideNumbers(session, page);
}

void ReadBackPage(Session& session, ui::Hwnd page) {
  for (int r : valueOrder) {
    ReadBackSetting(session, page, SettingOf(rows[r], session.capabilities.lists));
  }
  // A box still showing the stored value keeps it, also one longer than the conversion reads.
  for (const Number& number : numbers) {
    const std::u16string text = session.ui.GetText(page, number.box);
    // A stored 12345678 would be read back as 1234567 if its untouched text were converted; the
    // comparison prevents that.
    if (text != StoredText(session, number)) {
      // A typed -1 is kept as 0xFFFFFFFF, which Stored turns back into -1.
      session.settings.options.*number.field = static_cast<uint32_t>(NumberFromText(text));
    }
  }
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// " -12x4" gives -12: the blank is skipped, the sign noted, and the digits end at x. Blanks and
// sign count towards the seven characters, so two blanks before 1234567 leave 12345.
int32_t NumberFromText(std::u16string_view text) {
  // Seven characters hold at most seven digits, which cannot overflow.
  text = text.substr(0, std::min(text.size(), kNumberChars));
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) {
    ++i;
  }
  // The sign is noted before the index moves past it. Only one is taken: "+-5" stops at the minus
  // with no digits and gives 0.
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    ++i;
  }
  int32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - u'0');
  }
  return negative ? -value : value;
}

ui::WindowProc MakeScannerOperationPage(Session& session) {
  return MakeBehaviourPage(session, {Create, Activate, ReadBackPage});
}

}  // namespace pages
