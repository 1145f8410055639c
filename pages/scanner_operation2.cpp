/*
 * Offers up to two lists, gain and learning, and a text in their place when the driver offers
 * neither. Create fills or hides each one; Display and ReadBackPage then go through both settings,
 * hidden or not.
 */
#include "pages/scanner_operation2.h"

#include "pages/behaviour_page.h"
#include "pages/choice_tables.h"
#include "resources/resources.h"
#include "settings/capabilities.h"

namespace pages {
namespace {

using namespace resources::scanner_operation2;
using settings::AllOptions;

constexpr ChoiceSetting gain{kGainList, &gainModeChoices, &AllOptions::gainMode,
                             ShowRule::SearchByte(kGainModeBound)};
constexpr ChoiceSetting learning{kLearningList, &decoderLearningChoices,
                                 &AllOptions::decoderLearning,
                                 ShowRule::Search(kDecoderLearningBound)};
// Stops the build if either rule does not suit the field it is used with.
static_assert(RuleFitsField(gain) && RuleFitsField(learning));

// The driver's gain list gives only the number of modes; the modes are the table's.
void Create(Session& session, ui::Hwnd page) {
  ui::Runtime& rt = session.ui;
  const settings::AvailableValueLists& lists = session.capabilities.lists;
  const int gainModes = settings::ByteListCount(lists.gainMode);
  if (gainModes >= 1) {
    // A count of 2 lists the first two rows of the table, whatever values the driver's list holds.
    Fill(rt, page, gain.id, *gain.table, gainModes);
  } else {
    rt.ShowControl(page, gain.id, false);
  }
  if (AnyOffered(lists.decoderLearning)) {
    Fill(rt, page, learning.id, *learning.table, ChoiceCount(*learning.table));
    return;
  }
  rt.ShowControl(page, learning.id, false);
  // Reached only when learning is not offered, so a count of 0 here means both lists are hidden.
  if (gainModes == 0) {
    rt.ShowControl(page, kNothingToSetText, true);
  }
}

void Display(Session& session, ui::Hwnd page) {
  ShowSetting(session, page, gain);
  ShowSetting(session, page, learning);
}

void ReadBackPage(Session& session, ui::Hwnd page) {
  ReadBackSetting(session, page, gain);
  ReadBackSetting(session, page, learning);
}

}  // namespace

ui::WindowProc MakeScannerOperation2Page(Session& session) {
  return MakeBehaviourPage(session, {Create, Display, ReadBackPage});
}

}  // namespace pages
