// Capability discovery and the start-up load on any driver answer: the fake driver answers
// SKVGetAvailableOptions and SKVLoadConfigFileEx from the input, results included.
//
// Input: the two results (little-endian int32 each), a mode byte, then either the raw answer
// (AvailableOptions, AvailableValueLists, AllOptions; what the input lacks is 0xFF) or, in
// patch mode, (offset high, offset low, value) triples over the answer of a terminal that
// offers everything, so that short inputs stay close to what real drivers say.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/round_trip.h"
#include "settings/capabilities.h"
#include "settings/settings.h"
#include "tests/support/capabilities_equal.h"
#include "tests/support/fake_driver.h"

namespace {

using settings::Capabilities;

struct Answer {
  settings::AvailableOptions available;
  settings::AvailableValueLists lists;
  settings::AllOptions options;
};
static_assert(sizeof(Answer) == 252 + 0xB60 + 252);

int32_t TakeResult(const uint8_t*& data, size_t& size) {
  uint32_t raw = 0;
  const size_t n = std::min<size_t>(size, 4);
  for (size_t i = 0; i < n; ++i) {
    raw |= uint32_t{data[i]} << (8 * i);
  }
  data += n;
  size -= n;
  return static_cast<int32_t>(raw);
}

void ReadAnswer(const uint8_t* data, size_t size, test_support::FakeDriver& driver) {
  Answer answer{driver.available, driver.lists, driver.defaults};
  auto* bytes = reinterpret_cast<uint8_t*>(&answer);
  const bool raw = size > 0 && (data[0] & 1) != 0;
  if (size > 0) {
    ++data;
    --size;
  }
  if (raw) {
    std::memset(bytes, 0xFF, sizeof answer);
    std::memcpy(bytes, data, std::min(size, sizeof answer));
  } else {
    for (size_t i = 0; i + 3 <= size; i += 3) {
      bytes[(size_t{data[i]} << 8 | data[i + 1]) % sizeof answer] = data[i + 2];
    }
  }
  driver.available = answer.available;
  driver.lists = answer.lists;
  driver.settingsFile = answer.options;
}

// What the pages rely on in tables built from an answer the driver gave.
void CheckTables(const Capabilities& caps, const test_support::FakeDriver& driver) {
  // The driver writes the lists up to the caller's reserve, which it leaves as it was.
  if (std::memcmp(&caps.available, &driver.available, sizeof caps.available) != 0 ||
      std::memcmp(&caps.lists, &driver.lists, offsetof(settings::AvailableValueLists, reserved)) !=
          0) {
    fuzz::Fail("the tables do not keep the driver's answer", "");
  }
  for (int j = 0; j < settings::kSymbologyCount; ++j) {
    const int formats = caps.outputFormatCount[j];
    const int modes = caps.checkCharModeCount[j];
    if (formats < 0 || formats > settings::kOutputFormatSlots || modes < 0 ||
        modes > settings::kValueListSlots) {
      fuzz::Fail("a list count out of its table", std::to_string(j));
    }
    for (int i = 0; i < modes; ++i) {
      // Every mode the list offers has a label, whatever its code.
      (void)settings::CheckCharModeLabel(j, caps.checkCharModeCodes[j][i]);
    }
    for (uint32_t mask : {settings::symbologyMasks[j], 0u, 0xFFFFFFFFu}) {
      const settings::LengthLimits range = settings::LengthRange(caps, mask, j);
      if (range.upper != caps.lengthUpperBound[j] || range.lower < 0 || range.lower > 255) {
        fuzz::Fail("a length range that is not the driver's", std::to_string(j));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test_support::FakeDriver driver;
  const int32_t availableResult = TakeResult(data, size);
  const int32_t loadResult = TakeResult(data, size);
  ReadAnswer(data, size, driver);
  driver.Script("SKVGetAvailableOptions", {availableResult});
  driver.Script("SKVLoadConfigFileEx", {loadResult});

  Capabilities caps;
  const bool found = settings::DiscoverCapabilities(driver, caps);
  if (found != (availableResult == 0)) {
    fuzz::Fail("discovery's outcome is not the driver's result", std::to_string(availableResult));
  }
  if (!found) {
    if (!test_support::SameCapabilities(caps, Capabilities{})) {
      fuzz::Fail("a failed discovery changed the tables", "");
    }
    return 0;
  }
  CheckTables(caps, driver);

  // Unpacked into the editing copies and packed back untouched, a loaded record is unchanged.
  settings::Settings loaded;
  if (settings::LoadSettings(driver, loaded) != 0) {
    return 0;
  }
  settings::Settings edited = loaded;
  settings::UnpackSettings(edited);
  settings::PackSymbologyEnables(edited);
  settings::PackSymbologySettings(edited);
  if (std::memcmp(&edited.options, &loaded.options, sizeof loaded.options) != 0) {
    fuzz::Fail("unpacking and packing an unedited record changed it", "");
  }
  return 0;
}
