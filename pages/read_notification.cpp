#include "pages/read_notification.h"

#include <array>

#include "pages/behaviour_page.h"
#include "pages/choice_tables.h"
#include "resources/resources.h"

namespace pages {
namespace {

using namespace resources::read_notification;
using settings::AllOptions;
using settings::AvailableValueLists;

struct Row {
  ChoiceSetting setting;
  bool (*hidden)(const AvailableValueLists&);
};

// The vibrator looks at its first two entries only: one empty entry there hides it.
constexpr std::array rows{
    Row{{kLedList, &ledChoices, &AllOptions::led, ShowRule::Direct()},
        [](const AvailableValueLists& lists) { return !AnyOffered(lists.led); }},
    Row{{kBuzzerList, &buzzerChoices, &AllOptions::buzzer, ShowRule::Direct()},
        [](const AvailableValueLists& lists) { return !AnyOffered(lists.buzzer); }},
    Row{{kVibratorList, &vibratorChoices, &AllOptions::vibrator, ShowRule::Direct()},
        [](const AvailableValueLists& lists) {
          return lists.vibrator[0] == -1 || lists.vibrator[1] == -1;
        }},
};

// Every list is filled, whatever the driver offers.
void FillLists(Session& session, ui::Hwnd page) {
  for (const Row& row : rows) {
    Fill(session.ui, page, row.setting.id, *row.setting.table, ChoiceCount(*row.setting.table));
  }
}

// A hidden list keeps its place, its choices and its selection.
void Display(Session& session, ui::Hwnd page) {
  for (const Row& row : rows) {
    ShowSetting(session, page, row.setting);
  }
  for (const Row& row : rows) {
    if (row.hidden(session.capabilities.lists)) {
      session.ui.ShowControl(page, row.setting.id, false);
    }
  }
}

void Create(Session& session, ui::Hwnd page) {
  FillLists(session, page);
  Display(session, page);
}

void ReadBackPage(Session& session, ui::Hwnd page) {
  for (const Row& row : rows) {
    ReadBackSetting(session, page, row.setting);
  }
}

}  // namespace

ui::WindowProc MakeReadNotificationPage(Session& session) {
  return MakeBehaviourPage(session, {Create, Display, ReadBackPage});
}

}  // namespace pages
