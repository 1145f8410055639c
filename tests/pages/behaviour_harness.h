#pragma once
// A sheet of one scanner-behaviour page (index 0, created at once) and a page with the shared
// behaviour only (index 1, to leave it for), on the fake driver's capability lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "pages/apply_step.h"
#include "pages/placeholder_page.h"
#include "settings/capabilities.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/sheet_pages.h"

namespace test_support {

using Step = StepFrontEnd::Step;

// A driver list written slot by slot; the slots not written are empty (0xFF or -1).
template <typename T, std::size_t N>
void SetList(T (&slots)[N], std::initializer_list<std::type_identity_t<T>> values) {
  std::memset(slots, 0xFF, sizeof slots);
  std::copy_n(values.begin(), std::min(values.size(), N), slots);
}

struct BehaviourHarness : SessionFixture {
  // Discovers what the driver offers, then runs the sheet through `steps`.
  intptr_t Run(int templateId, ui::WindowProc page, const std::vector<Step>& steps) {
    EXPECT_TRUE(settings::DiscoverCapabilities(driver, capabilities));
    driver.ClearCalls();
    for (const Step& step : steps) {
      frontEnd.Then(step);
    }
    ui::PageSpec specs[2] = {PageOf(session.instance, templateId, std::move(page)),
                             PageOf(session.instance, 104, pages::MakePlaceholderPage(session))};
    apply.saveState = pages::kSaveNotAsked;
    const intptr_t result = RunSheetOf(rt, specs);
    EXPECT_EQ(frontEnd.stepsLeft(), 0u);
    return result;
  }

  // Control `id` of the page under test as it stands now.
  ui::ControlState Control(int id) const {
    for (const ui::ControlState& control : rt.Inspect(Page(0)).controls) {
      if (control.id == id) {
        return control;
      }
    }
    ADD_FAILURE() << "no control " << id;
    return {};
  }
};

inline Step Tab(int page) {
  return [page](ui::Runtime& rt) { EXPECT_TRUE(rt.InputTab(page)) << rt.LastInputError(); };
}
inline Step Close() {
  return [](ui::Runtime& rt) { EXPECT_TRUE(rt.InputClose()) << rt.LastInputError(); };
}
inline Step Click(int id) {
  return [id](ui::Runtime& rt) { EXPECT_TRUE(rt.InputClick(id)) << rt.LastInputError(); };
}
inline Step Select(int id, int position) {
  return [id, position](ui::Runtime& rt) {
    EXPECT_TRUE(rt.InputSelect(id, position)) << rt.LastInputError();
  };
}
inline Step Type(int id, std::u16string text) {
  return
      [id, text](ui::Runtime& rt) { EXPECT_TRUE(rt.InputType(id, text)) << rt.LastInputError(); };
}

}  // namespace test_support
