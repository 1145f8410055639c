#include "settings/capabilities.h"

#include <algorithm>
#include <bit>

namespace settings {
namespace {

constexpr uint8_t kEndMark = 0xFF;

}  // namespace

int ByteListCount(std::span<const uint8_t> list) {
  const auto end = std::find(list.begin(), list.end(), kEndMark);
  return static_cast<int>(end - list.begin());
}

void BuildOutputFormatList(Capabilities& caps, int j, const uint8_t (&list)[kValueListSlots]) {
  // The tables hold 15 entries; later entries of a longer list are dropped.
  for (int i = 0; i < kOutputFormatSlots && list[i] != kEndMark; ++i) {
    caps.outputFormatCodes[j][i] = list[i];
    const SymbologyRow& row = symbologies[j];
    caps.outputFormatLabels[j][i] = row.formatLabels == FormatLabels::ByCode
                                        ? FormatLabelOfCode(row, list[i])
                                        : outputFormatLabelCatalogue[j][i];
  }
}

// Slots from the end mark onward keep what they held, so readers have to stop at
// checkCharModeCount.
void BuildCheckCharModeList(Capabilities& caps, int j, const uint8_t (&list)[kValueListSlots]) {
  for (int i = 0; i < kValueListSlots && list[i] != kEndMark; ++i) {
    caps.checkCharModeCodes[j][i] = list[i];
  }
}

bool DiscoverCapabilities(Driver& driver, Capabilities& caps) {
  // Ask into scratch records so a failed call leaves everything as it was.
  AvailableOptions available{};
  AvailableValueLists lists{};
  if (driver.SKVGetAvailableOptions(available, lists, 0) != 0) {
    return false;
  }
  caps.available = available;
  caps.lists = lists;

  const auto bytes = std::bit_cast<std::array<uint8_t, sizeof(AvailableOptions)>>(available);
  for (int j = 0; j < kSymbologyCount; ++j) {
    const SymbologyRow& row = symbologies[j];
    const SymbologySettings& limits = available.symbologies[row.lengthSource];
    caps.lengthLowerBound[j] = limits.minLength;
    caps.lengthUpperBound[j] = limits.maxLength;
    if (row.singleLengthByte != 0) {
      caps.singleLengthLowerBound[j] = bytes[row.singleLengthByte];
    }
  }

  for (int j = 0; j < kSymbologyCount; ++j) {
    caps.minLengthSettable[j] = caps.lengthLowerBound[j] != 255 ? 1 : 0;
    caps.maxLengthSettable[j] = caps.lengthUpperBound[j] != 255 ? 1 : 0;
  }

  for (int j = 0; j < kSymbologyCount; ++j) {
    const SymbologyValueLists& offered = lists.symbologies[j];
    const int formats = ByteListCount(offered.outputFormats);
    const int modes = ByteListCount(offered.checkCharModes);
    const int outputs = ByteListCount(offered.checkCharOutputs);
    caps.outputFormatOffered[j] = formats >= 1 ? 1 : 0;
    caps.checkCharModeOffered[j] = modes >= 1 ? 1 : 0;
    caps.checkCharOutputOffered[j] = outputs >= 2 ? 1 : 0;
    std::copy(std::begin(offered.checkCharModes), std::end(offered.checkCharModes),
              caps.checkCharModeList[j].begin());
    caps.outputFormatCount[j] = std::min(formats, kOutputFormatSlots);
    caps.checkCharModeCount[j] = modes;
  }

  for (int j = 0; j < kSymbologyCount; ++j) {
    BuildOutputFormatList(caps, j, lists.symbologies[j].outputFormats);
  }
  for (int j = 0; j < kSymbologyCount; ++j) {
    BuildCheckCharModeList(caps, j, lists.symbologies[j].checkCharModes);
  }
  return true;
}

LengthLimits LengthRange(const Capabilities& caps, uint32_t enabledSymbologies, int id) {
  const int32_t single = caps.singleLengthLowerBound[id];
  // With a single bound of 3 and a general one of 5, the lower limit is 3 while this symbology
  // alone is enabled and 5 once another joins it. The upper limit does not change.
  const bool onlyThisOne = enabledSymbologies == symbologyMasks[id];
  const int32_t lower = single != 0 && onlyThisOne ? single : caps.lengthLowerBound[id];
  return {lower, caps.lengthUpperBound[id]};
}

}  // namespace settings
