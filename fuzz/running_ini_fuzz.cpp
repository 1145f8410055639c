// running.ini: the running driver's state, with or without its record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/round_trip.h"
#include "platform/skvread/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckReader<skvread::RunningState>(
      text, "running.ini", skvread::ParseRunning,
      [](const skvread::RunningState& running) { return skvread::FormatRunning(running); });
  return 0;
}
