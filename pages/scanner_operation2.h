#pragma once
// The Scanner operation 2 page: the receiver's gain and the decoder learning function, or a line
// that says there is nothing to set.

#include <array>

#include "pages/binding.h"
#include "pages/choice_tables.h"
#include "pages/session.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/records.h"

namespace pages {
namespace scanner_operation2 {

namespace ids = resources::scanner_operation2;
using settings::AllOptions;

// The driver's gain list gives only the number of modes; the modes are the table's.
inline int GainModes(const settings::AvailableValueLists& lists) {
  return settings::ByteListCount(lists.gainMode);
}

inline bool GainOffered(const settings::Capabilities& caps, const Binding&) {
  return GainModes(caps.lists) >= 1;
}

inline constexpr std::array rows{
    BindList(ids::kGainList, &AllOptions::gainMode, gainModeChoices)
        .ShownBy(ShowRule::SearchByte(kGainModeBound))
        .Listing(GainModes)
        .OfferedWhen(GainOffered),
    BindList(ids::kLearningList, &AllOptions::decoderLearning, decoderLearningChoices)
        .ShownBy(ShowRule::Search(kDecoderLearningBound))
        .OfferedWhen(ListOffered<&settings::AvailableValueLists::decoderLearning>),
};
static_assert(RowsSound(rows));

}  // namespace scanner_operation2

ui::WindowProc MakeScannerOperation2Page(Session& session);

}  // namespace pages
