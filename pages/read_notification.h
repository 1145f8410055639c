#pragma once
// The Read notification page: LED, buzzer and vibrator, each a list that is always filled,
// hidden where the driver does not offer it and never moved.

#include <array>

#include "pages/behaviour_page.h"
#include "pages/binding.h"
#include "pages/choice_tables.h"
#include "pages/session.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/records.h"

namespace pages {
namespace read_notification {

namespace ids = resources::read_notification;
using settings::AllOptions;
using ValueLists = settings::AvailableValueLists;

// The vibrator looks at its first two entries only: one empty entry there hides it.
inline bool VibratorOffered(const settings::Capabilities& caps, const Binding&) {
  return caps.lists.vibrator[0] != -1 && caps.lists.vibrator[1] != -1;
}

inline constexpr std::array rows{
    BindList(ids::kLedList, &AllOptions::led, ledChoices)
        .OfferedWhen(ListOffered<&ValueLists::led>),
    BindList(ids::kBuzzerList, &AllOptions::buzzer, buzzerChoices)
        .OfferedWhen(ListOffered<&ValueLists::buzzer>),
    BindList(ids::kVibratorList, &AllOptions::vibrator, vibratorChoices)
        .OfferedWhen(VibratorOffered),
};
static_assert(RowsSound(rows));

}  // namespace read_notification

inline ui::WindowProc MakeReadNotificationPage(Session& session) {
  return MakeBehaviourPage(session, {.rows = read_notification::rows});
}

}  // namespace pages
