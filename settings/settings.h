#pragma once
// The settings record with the symbology pages' editing copies, and the load and save sequences
// with the driver.

#include <array>
#include <cstdint>

#include "settings/driver.h"
#include "settings/records.h"

namespace settings {

// Editing copy of one symbology, as the symbology pages change it.
struct SymbologyEdit {
  uint32_t enabled;  // 1 = read, 0 = not read
  uint8_t minLength;
  uint8_t maxLength;
  uint8_t outputFormat;
  uint8_t checkCharMode;
  uint8_t checkCharOutput;
};

// One instance per run, created in main.
struct Settings {
  AllOptions options{};
  uint32_t decodeLearningMode = 0;  // read at load, handed back unchanged at every save
  std::array<SymbologyEdit, kSymbologyCount> edits{};
  std::array<uint16_t, kSymbologyCount> enableChecks{};  // Read codes check boxes, 1 = on
};

// Start-up load: the settings file, then the decode-learning mode. 0 on success (a missing
// settings file and a driver without decode learning count as success).
int32_t LoadSettings(Driver& driver, Settings& settings);

// Settings file, then decode-learning mode, then the running driver; the first failure stops.
int32_t SaveAndApplySettings(Driver& driver, const Settings& settings);

// Entry `entry` ticked or cleared by a page: its check box state and its editing copy's flag.
void SetEnabled(Settings& settings, int entry, bool on);

// The editing copies' enabled flags into enabledSymbologies (bits 0..16 only); refreshes
// enableChecks.
void PackSymbologyEnables(Settings& settings);

// The five per-symbology settings of the editing copies into entries 0..16 of the record.
void PackSymbologySettings(Settings& settings);

// Entries 0..16 and bits 0..16 of the record into both editing copies.
void UnpackSettings(Settings& settings);

}  // namespace settings
