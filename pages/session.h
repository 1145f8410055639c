#pragma once
// The state one run of the tool shares between its host window, the sheet and the pages. Each
// group is created once by the program's entry and handed around by reference.

#include <cstdint>

#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"
#include "settings/capabilities.h"
#include "settings/driver.h"
#include "settings/settings.h"

namespace pages {

// The save question's state for the whole run.
enum class SaveState : int32_t {
  No = 0,  // also before the sheet is built
  Yes = 1,
  QuestionOpen = 250,
  NotAsked = 255,
};

// The save question and the restore-defaults guard, shared by every page's apply step.
struct ApplyState {
  SaveState saveState = SaveState::No;
  int32_t defaultsJustRestored = 0;
};

// The low bytes of the Code options page's two length spins.
struct Lengths {
  uint8_t min = 0;
  uint8_t max = 0;
};

// What the two symbology pages share: which of them saves the symbology edits on apply.
struct SymbologyPagesState {
  int32_t readCodesSavesOnApply = 0;
  int32_t codeOptionsSavesOnApply = 0;
  int32_t currentSymbology = 0;
  int32_t lengthWarningToggle = 0;
  // The spins as the Code options page last set them: a length still there is untouched.
  Lengths lengthsShown;
};

// The title: host window title, sheet caption, caption of the save question.
struct TitleBuffer {
  static constexpr int kSize = 50;
  char16_t text[kSize] = {};
};

struct Session {
  ui::Runtime& ui;
  const ui::Module& instance;
  settings::Driver& driver;
  settings::Settings& settings;
  settings::Capabilities& capabilities;
  ApplyState& apply;
  SymbologyPagesState& symbology;
  TitleBuffer& title;
  // What must outlast the process: the scanning key a calibration is to put back.
  const kernel::RecordFolder& records;
};

}  // namespace pages
