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
#include "settings/capabilities.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/input_steps.h"
#include "tests/support/session_sheet.h"

namespace test_support {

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
    frontEnd.ThenEach(steps);
    return RunBesideSharedPage(session, templateId, std::move(page));
  }

  // Control `id` of the page under test as it stands now.
  ui::ControlState Control(int id) const { return SessionFixture::Control(0, id); }
};

}  // namespace test_support
