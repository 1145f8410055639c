#include "pages/read_codes.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "pages/apply_step.h"
#include "pages/binding.h"
#include "pages/shared_page.h"
#include "platform/shell/shell.h"
#include "resources/resources.h"
#include "settings/catalogue.h"
#include "settings/settings.h"

namespace pages {
namespace {

// A box per symbology, in SymbologyId order, over the enable flag of its editing copy.
template <size_t... n>
constexpr std::array<Binding, sizeof...(n)> BoxRows(std::index_sequence<n...>) {
  return {BindCheck(resources::read_codes::SymbologyBox(n),
                    EnableFlag(settings::symbologyRecordIndex[n]), 1)...};
}

constexpr auto rows = BoxRows(std::make_index_sequence<std::size(settings::symbologies)>());
static_assert(RowsSound(rows));

// Takes the symbology token from the Code options page and shows the record's enables.
void Show(Session& session, ui::Hwnd page) {
  session.symbology.readCodesSavesOnApply = 1;
  session.symbology.codeOptionsSavesOnApply = 0;
  session.apply.defaultsJustRestored = 0;
  settings::UnpackSettings(session.settings);
  Display(session, page, rows);
}

// The boxes into the editing copies, then the enables packed into the record.
void ReadBoxes(Session& session, ui::Hwnd page) {
  ReadBack(session, page, rows);
  settings::PackSymbologyEnables(session.settings);
}

// Leaving is always allowed.
Answer Leave(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  ReadBoxes(session, page);
  return Answer::Allow;
}

// The save token stays with this page after its save: it was shown last, so a later apply of
// the same sheet must read its boxes again.
Answer Apply(Session& session, ui::Hwnd page) {
  PageHooks hooks;
  hooks.maySave = [&session] { return session.symbology.readCodesSavesOnApply == 1; };
  hooks.readBack = [&session, page] {
    ReadBoxes(session, page);
    settings::PackSymbologySettings(session.settings);
  };
  return RunApplyStep(session, page, hooks);
}

Answer Create(Session& session, ui::Hwnd page) {
  Show(session, page);
  shell::SHInitDialog(session.ui, page, shell::SHIDIF_EMPTYMENU);
  return Answer::NotHandled;
}

constexpr PageEvents<Session> events{
    .create = Create,
    .activate = Answering<Show, Answer::Allow>,
    .leave = Leave,
    .apply = Apply,
    .cancel = AlwaysAllow<Session>,
};

}  // namespace

ui::WindowProc MakeReadCodesPage(Session& session) { return MakePage(session, events); }

}  // namespace pages
