#pragma once
// What every page of the sheet does alike: one table of the events a page answers, and the one
// procedure that dispatches them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace pages {

// A page's answer to one event, as the platform reads the procedure's result.
enum class Answer : intptr_t {
  NotHandled = 0,                          // the platform's default
  Handled = 1,                             // on creation: the system sets the focus
  Allow = ui::PSNRET_NOERROR,              // activation, leaving, cancel or apply go ahead
  Refuse = 1,                              // leaving refused: the sheet keeps the page
  Stay = ui::PSNRET_INVALID_NOCHANGEPAGE,  // apply refused: the sheet stays open on the page
};

// A control's commands (WM_COMMAND): `run` on notification `code`, or on any code when it has
// none; every command of the control is answered `answer`.
template <typename Self>
struct Command {
  int id;
  std::optional<uint16_t> code;
  void (*run)(Self&, ui::Hwnd page);
  Answer answer = Answer::NotHandled;
};

// The events a page answers, each handler given what the page keeps (`Self`); an empty entry
// is an event the page leaves to the platform.
template <typename Self>
struct PageEvents {
  using Handler = Answer (*)(Self&, ui::Hwnd page);
  Handler create = nullptr;                      // WM_INITDIALOG
  Handler activate = nullptr;                    // PSN_SETACTIVE
  Handler leave = nullptr;                       // PSN_KILLACTIVE
  Handler apply = nullptr;                       // PSN_APPLY
  Handler cancel = nullptr;                      // PSN_QUERYCANCEL
  std::span<const Command<Self>> commands = {};  // WM_COMMAND
  Handler scroll = nullptr;                      // WM_VSCROLL
};

// A handler that runs `step` and gives a fixed answer.
template <auto step, Answer answer, typename Self>
Answer Answering(Self& self, ui::Hwnd page) {
  step(self, page);
  return answer;
}

// The answer of a page that lets the sheet go on: leave it, or cancel.
template <typename Self>
Answer AlwaysAllow(Self&, ui::Hwnd) {
  return Answer::Allow;
}

// The first row of a control is its only one: a control listed twice would lose its later rows.
template <typename Self>
constexpr bool OneRowPerControl(std::span<const Command<Self>> commands) {
  for (size_t i = 0; i < commands.size(); ++i) {
    for (size_t j = i + 1; j < commands.size(); ++j) {
      if (commands[i].id == commands[j].id) {
        return false;
      }
    }
  }
  return true;
}

template <typename Self>
Answer RunCommand(Self& self, std::span<const Command<Self>> commands, ui::Hwnd page, int id,
                  uint16_t code) {
  for (const Command<Self>& command : commands) {
    if (command.id == id) {
      if (!command.code || *command.code == code) {
        command.run(self, page);
      }
      return command.answer;
    }
  }
  return Answer::NotHandled;
}

// A page's procedure: first what every page answers alike, then `own` for every other message.
// Every page hides the Start icon again whenever it sees WM_ACTIVATE, which stays unhandled.
ui::WindowProc MakePage(Session& session, ui::WindowProc own);

// The notification code of a WM_NOTIFY's header.
int32_t NotifyCode(intptr_t lParam);

// The handler of a message other than WM_COMMAND; nullptr when the page has none.
template <typename Self>
typename PageEvents<Self>::Handler HandlerOf(const PageEvents<Self>& events, uint32_t message,
                                             intptr_t lParam) {
  if (message == ui::WM_INITDIALOG) {
    return events.create;
  }
  if (message == ui::WM_VSCROLL) {
    return events.scroll;
  }
  if (message != ui::WM_NOTIFY) {
    return nullptr;
  }
  switch (NotifyCode(lParam)) {
    case ui::PSN_SETACTIVE:
      return events.activate;
    case ui::PSN_KILLACTIVE:
      return events.leave;
    case ui::PSN_APPLY:
      return events.apply;
    case ui::PSN_QUERYCANCEL:
      return events.cancel;
    default:
      return nullptr;
  }
}

template <typename Self>
Answer Dispatch(Self& self, const PageEvents<Self>& events, ui::Hwnd page, uint32_t message,
                uintptr_t wParam, intptr_t lParam) {
  if (message == ui::WM_COMMAND) {
    return RunCommand(self, events.commands, page, ui::LowWord(wParam), ui::HighWord(wParam));
  }
  const typename PageEvents<Self>::Handler handler = HandlerOf(events, message, lParam);
  return handler == nullptr ? Answer::NotHandled : handler(self, page);
}

// The page that answers `events` (a table that outlives it) with `state` as what it keeps: a
// `Self` of its own, or a std::reference_wrapper to one kept elsewhere.
template <typename Self, typename State>
ui::WindowProc MakePage(Session& session, State state, const PageEvents<Self>& events) {
  return MakePage(
      session,
      [state = std::move(state), &events](ui::Hwnd page, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam) mutable -> intptr_t {
        Self& self = state;
        return static_cast<intptr_t>(Dispatch(self, events, page, message, wParam, lParam));
      });
}

// The same for a page whose state is the session alone.
ui::WindowProc MakePage(Session& session, const PageEvents<Session>& events);

}  // namespace pages
