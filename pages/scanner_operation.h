#pragma once
// The Scanner operation page: eight lists that close up over the settings the driver does not
// offer, and four numbers with arrows.

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "pages/binding.h"
#include "pages/choice_tables.h"
#include "pages/session.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/records.h"

namespace pages {
namespace scanner_operation {

namespace ids = resources::scanner_operation;
using settings::AllOptions;
using ValueLists = settings::AvailableValueLists;

// Entries before the first -1; a full list has no end mark and counts 8.
inline int DecodeLevels(const ValueLists& driver) {
  const auto& list = driver.decodeLevel;
  return static_cast<int>(std::find(std::begin(list), std::end(list), -1) - std::begin(list));
}

// The lists top to bottom, the order in which they close up; then the numbers. The decode level
// lists the driver's count of its choices and is searched among them.
inline constexpr std::array<Binding, 12> table{
    BindList(ids::kReadModeList, &AllOptions::readMode, readModeChoices)
        .OfferedWhen(ListOffered<&ValueLists::readMode>),
    BindList(ids::kSwingAngleList, &AllOptions::swingAngleMode, swingAngleModeChoices)
        .OfferedWhen(ListOffered<&ValueLists::swingAngleMode>),
    BindList(ids::kLaserFocusList, &AllOptions::laserFocus, laserFocusChoices)
        .OfferedWhen(ListOffered<&ValueLists::laserFocus>),
    BindList(ids::kOutputDestinationList, &AllOptions::outputDestination, outputDestinationChoices)
        .ShownBy(ShowRule::SearchByte(kOutputDestinationBound))
        .OfferedWhen(ListOffered<&ValueLists::outputDestination>),
    BindList(ids::kSuffixCodeList, &AllOptions::suffixCode, suffixCodeChoices)
        .OfferedWhen(ListOffered<&ValueLists::suffixCode>),
    BindList(ids::kDecodeLevelList, &AllOptions::decodeLevel, decodeLevelChoices)
        .ShownBy(ShowRule::Search(kListedBound))
        .Listing(DecodeLevels)
        .OfferedWhen(ListOffered<&ValueLists::decodeLevel>),
    BindList(ids::kReadMethodList, &AllOptions::readMethod, readMethodChoices)
        .OfferedWhen(ListOffered<&ValueLists::readMethod>),
    BindList(ids::kFilterModeList, &AllOptions::filterMode, filterModeChoices)
        .OfferedWhen(ListOffered<&ValueLists::filterMode>),
    BindNumber(ids::kVerifyCountBox, &AllOptions::verifyCount, NumberFromText)
        .Arrows(ids::kVerifyCountArrows, 0, 9)
        .Caption(ids::kVerifyCountCaption)
        .OfferedWhen(ListOffered<&ValueLists::verifyCount>),
    BindNumber(ids::kReadCountBox, &AllOptions::readCount, NumberFromText)
        .Arrows(ids::kReadCountArrows, 1, 9)
        .Caption(ids::kReadCountCaption)
        .OfferedWhen(ListOffered<&ValueLists::readCount>),
    BindNumber(ids::kReadTimeoutBox, &AllOptions::readTimeout, NumberFromText)
        .Arrows(ids::kReadTimeoutArrows, 1, 9)
        .Caption(ids::kReadTimeoutCaption)
        .OfferedWhen(ListOffered<&ValueLists::readTimeout>),
    BindNumber(ids::kFilterStartBox, &AllOptions::filterStartTime, NumberFromText)
        .Arrows(ids::kFilterStartArrows, 1, 8)
        .Caption(ids::kFilterStartCaption)
        .OfferedWhen(ListOffered<&ValueLists::filterStartTime>),
};

inline constexpr std::span<const Binding> rows = table;
inline constexpr auto lists = rows.first<8>();
inline constexpr auto numbers = rows.subspan<8>();

constexpr bool AllOfKind(std::span<const Binding> part, Binding::Kind kind) {
  return std::all_of(part.begin(), part.end(),
                     [kind](const Binding& row) { return row.kind == kind; });
}
static_assert(RowsSound(rows));
static_assert(AllOfKind(lists, Binding::Kind::List) && AllOfKind(numbers, Binding::Kind::Number));

}  // namespace scanner_operation

ui::WindowProc MakeScannerOperationPage(Session& session);

}  // namespace pages
