/*
 * Compares two capability tables in one pass, the driver's raw answer first and then the values
 * derived from it, stopping at the first difference.
 */
#pragma once
// Whether two capability tables hold the same answer and the same tables built from it.

#include <cstring>

#include "settings/capabilities.h"

namespace test_support {

// The members are named one by one, so one added to Capabilities goes uncompared until it is
// listed here too.
inline bool SameCapabilities(const settings::Capabilities& a, const settings::Capabilities& b) {
  // memcmp looks at every byte, so padding or reserve bytes that differ make the tables unequal
  // even when all named values match.
  return std::memcmp(&a.available, &b.available, sizeof a.available) == 0 &&
         std::memcmp(&a.lists, &b.lists, sizeof a.lists) == 0 &&
         a.lengthLowerBound == b.lengthLowerBound && a.lengthUpperBound == b.lengthUpperBound &&
         a.singleLengthLowerBound == b.singleLengthLowerBound &&
         a.minLengthSettable == b.minLengthSettable && a.maxLengthSettable == b.maxLengthSettable &&
         a.outputFormatOffered == b.outputFormatOffered &&
         a.checkCharModeOffered == b.checkCharModeOffered &&
         a.checkCharOutputOffered == b.checkCharOutputOffered &&
         a.outputFormatCount == b.outputFormatCount &&
         a.checkCharModeCount == b.checkCharModeCount &&
         a.checkCharModeList == b.checkCharModeList &&
         a.checkCharModeCodes == b.checkCharModeCodes &&
         a.outputFormatCodes == b.outputFormatCodes && a.outputFormatLabels == b.outputFormatLabels;
}

}  // namespace test_support
