#pragma once
// One run's state on the fake driver and the real runtime with the tool's own resources.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pages/session.h"
#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/files.h"
#include "tests/support/step_front_end.h"

namespace test_support {

// A message box by what the tests compare of it.
struct BoxShown {
  std::u16string text;
  uint32_t flags;
  bool operator==(const BoxShown&) const = default;
};

struct SessionFixture {
  SessionFixture() { rt.SetFrontEnd(&frontEnd); }
  ~SessionFixture() { rt.SetFrontEnd(nullptr); }

  FakeDriver driver;
  settings::Settings settings;
  settings::Capabilities capabilities{};
  pages::ApplyState apply;
  pages::SymbologyPagesState symbology;
  pages::TitleBuffer title;
  ui::Runtime rt{resources::SkvsetModule()};
  StepFrontEnd frontEnd;
  TempFolder recordFolder{"skv-records"};
  kernel::RecordFolder records{recordFolder.path()};
  pages::Session session{
      rt,     resources::SkvsetModule(), driver, settings, capabilities, apply, symbology, title,
      records};

  int Count(const std::string& op) const {
    int n = 0;
    for (const DriverCall& call : driver.calls()) {
      n += call.op == op ? 1 : 0;
    }
    return n;
  }

  // The sheet's window and its current page, from inside a step.
  ui::Hwnd Sheet() const {
    for (ui::Hwnd hwnd : rt.WindowStack()) {
      if (rt.Inspect(hwnd).kind == ui::WindowKind::Sheet) {
        return hwnd;
      }
    }
    return ui::kNoWindow;
  }
  ui::Hwnd Page(int index) const {
    const ui::WindowState sheet = rt.Inspect(Sheet());
    return sheet.pages.at(static_cast<size_t>(index));
  }
  // Control `id` of page `index` as it stands now.
  ui::ControlState Control(int index, int id) const {
    for (const ui::ControlState& control : rt.Inspect(Page(index)).controls) {
      if (control.id == id) {
        return control;
      }
    }
    ADD_FAILURE() << "no control " << id << " on page " << index;
    return {};
  }
  // The message boxes opened so far.
  std::vector<BoxShown> Boxes() const {
    std::vector<BoxShown> boxes;
    for (const StepFrontEnd::Box& box : frontEnd.boxes()) {
      boxes.push_back({box.text, box.flags});
    }
    return boxes;
  }
};

}  // namespace test_support
