#pragma once
// What the scanner can do, as the driver reports it, and the per-symbology tables the Code
// options page shows, bounds and fills its controls from. Built once at start, read-only after.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "settings/catalogue.h"
#include "settings/driver.h"
#include "settings/records.h"

namespace settings {

using ModeByteList = std::array<uint8_t, kValueListSlots>;
using ModeCodeList = std::array<int32_t, kValueListSlots>;

struct Capabilities {
  // The driver's raw answer; the scanner behaviour pages read their value lists here.
  AvailableOptions available{};
  AvailableValueLists lists{};

  PerSymbology<int32_t> lengthLowerBound = initialLengthLowerBound;  // 255 = not settable
  PerSymbology<int32_t> lengthUpperBound = initialLengthUpperBound;  // 255 = not settable
  PerSymbology<int32_t> singleLengthLowerBound = initialSingleLengthLowerBound;  // 0 = no rule
  PerSymbology<int32_t> minLengthSettable{};
  PerSymbology<int32_t> maxLengthSettable{};
  PerSymbology<int32_t> outputFormatOffered{};
  PerSymbology<int32_t> checkCharModeOffered{};
  PerSymbology<int32_t> checkCharOutputOffered{};
  PerSymbology<int32_t> outputFormatCount{};       // 0..15: entries of outputFormatCodes in use
  PerSymbology<int32_t> checkCharModeCount{};      // 0..24
  PerSymbology<ModeByteList> checkCharModeList{};  // the driver's bytes, end mark and all
  PerSymbology<ModeCodeList> checkCharModeCodes{};
  PerSymbology<OutputFormatRow> outputFormatCodes = initialOutputFormatCodes;
  PerSymbology<OutputFormatLabelRow> outputFormatLabels{};  // empty = no label
};

// Entries before the first 0xFF; the whole list when it has no end mark.
int ByteListCount(std::span<const uint8_t> list);

// Asks the driver and builds the tables. On a failed call returns false and leaves every part of
// `caps` as it was (the caller tells the user).
bool DiscoverCapabilities(Driver& driver, Capabilities& caps);

// Output-format codes and labels of symbology j from its driver list; at most the first 15.
void BuildOutputFormatList(Capabilities& caps, int j, const uint8_t (&list)[kValueListSlots]);

// Check-character mode codes of symbology j from its driver list.
void BuildCheckCharModeList(Capabilities& caps, int j, const uint8_t (&list)[kValueListSlots]);

struct LengthLimits {
  int32_t lower;
  int32_t upper;
};

// The range of both length controls of symbology id. The single-symbology lower bound applies
// while the whole mask is exactly the id's bit.
LengthLimits LengthRange(const Capabilities& caps, uint32_t enabledSymbologies, int id);

}  // namespace settings
