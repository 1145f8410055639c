/*
 * Moves scanner settings between the driver's record and the per-symbology editing copies, and
 * runs the driver's load and save sequences. None of these functions calls another, so the caller
 * keeps the order: UnpackSettings after LoadSettings, and both Pack functions before
 * SaveAndApplySettings, or edits stay out of what is saved.
 */
#include "settings/settings.h"

namespace settings {

int32_t LoadSettings(Driver& driver, Settings& settings) {
  const int32_t loaded = driver.SKVLoadConfigFileEx(settings.options, nullptr);
  if (loaded != 0 && loaded != kLoadedDefaults) {
    return loaded;
  }
  const int32_t mode = driver.SKVGetDecodeLearningMode(settings.decodeLearningMode);
  if (mode != 0 && mode != kLearningModeUnsupported) {
    return mode;
  }
  return 0;
}

int32_t SaveAndApplySettings(Driver& driver, const Settings& settings) {
  const int32_t saved = driver.SKVSaveConfigFileEx(settings.options, nullptr);
  // Only 0 passes here; kLoadedDefaults is accepted by the load alone.
  if (saved != 0) {
    return saved;
  }
  const int32_t mode = driver.SKVSetDecodeLearningMode(settings.decodeLearningMode);
  if (mode != 0 && mode != kLearningModeUnsupported) {
    return mode;
  }
  return driver.SKVSetAllOptions(settings.options);
}

void SetEnabled(Settings& settings, int entry, bool on) {
  settings.enableChecks[entry] = on ? 1 : 0;
  settings.edits[entry].enabled = on ? 1 : 0;
}

void PackSymbologyEnables(Settings& settings) {
  // Starting from the current mask carries bits 17..31 through: 0x8001FFFF with entry 0 switched
  // off becomes 0x8001FFFE.
  uint32_t mask = settings.options.enabledSymbologies;
  for (int j = 0; j < kSymbologyCount; ++j) {
    const uint32_t bit = uint32_t{1} << j;
    // Only exactly 1 sets the bit; the check box takes any nonzero value as on.
    if (settings.edits[j].enabled == 1) {
      mask |= bit;
    } else {
      mask &= ~bit;
    }
    settings.enableChecks[j] = settings.edits[j].enabled != 0 ? 1 : 0;
  }
  settings.options.enabledSymbologies = mask;
}

void PackSymbologySettings(Settings& settings) {
  for (int j = 0; j < kSymbologyCount; ++j) {
    const SymbologyEdit& edit = settings.edits[j];
    // Fields are assigned one by one so that the entry's unused byte keeps what the driver loaded.
    SymbologySettings& entry = settings.options.symbologies[j];
    entry.minLength = edit.minLength;
    entry.maxLength = edit.maxLength;
    entry.outputFormat = edit.outputFormat;
    entry.checkCharMode = edit.checkCharMode;
    entry.checkCharOutput = edit.checkCharOutput;
  }
}

void UnpackSettings(Settings& settings) {
  for (int j = 0; j < kSymbologyCount; ++j) {
    // Shifting and masking leaves exactly 0 or 1, which matters because PackSymbologyEnables sets
    // a bit only for exactly 1.
    const uint32_t on = (settings.options.enabledSymbologies >> j) & 1U;
    settings.edits[j].enabled = on;
    settings.enableChecks[j] = static_cast<uint16_t>(on);
  }
  for (int j = 0; j < kSymbologyCount; ++j) {
    const SymbologySettings& entry = settings.options.symbologies[j];
    SymbologyEdit& edit = settings.edits[j];
    edit.minLength = entry.minLength;
    edit.maxLength = entry.maxLength;
    edit.outputFormat = entry.outputFormat;
    edit.checkCharMode = entry.checkCharMode;
    edit.checkCharOutput = entry.checkCharOutput;
  }
}

}  // namespace settings
