// settings.ini as the driver reads it: the record's ini schema.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/round_trip.h"
#include "platform/skvread/record_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckReader<skvread::RecordBytes>(text, "settings.ini", skvread::ParseRecordText,
                                          skvread::FormatRecord);
  return 0;
}
