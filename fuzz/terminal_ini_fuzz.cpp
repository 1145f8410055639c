// terminal.ini: what the emulated terminal offers, read over the built-in terminal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/round_trip.h"
#include "platform/skvread/emulated_terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckReader<skvread::Terminal>(text, "terminal.ini", skvread::ParseTerminal,
                                       skvread::FormatTerminal);
  return 0;
}
