#pragma once
// The emulated terminal: what the scanner can do (the answer to SKVGetAvailableOptions), the
// version texts, the defaults, the calibration time and the forced results. The built-in
// terminal offers every setting; terminal.ini changes parts of it.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skvread/ini.h"
#include "platform/skvread/layout.h"

namespace skvread {

inline constexpr std::array<std::string_view, 13> operationNames = {
    "SKVLoadConfigFileEx", "SKVGetDecodeLearningMode", "SKVGetAvailableOptions",
    "SKVSaveConfigFileEx", "SKVSetDecodeLearningMode", "SKVSetAllOptions",
    "SKVGetScanningKey",   "SKVSetScanningKey",        "SKVOpen",
    "SKVSaveCalibration",  "SKVSaveLogFile",           "SKVClose",
    "SKVGetScannerInfo"};

// Bytes of the answer that carry the single-symbology lower lengths.
inline constexpr int kSingleCode39Byte = 194;
inline constexpr int kSingleNw7Byte = 192;
inline constexpr int kSingleItfByte = 190;

// A forced result: calls numbered from 0 in this process; calls after..after+times-1 get it
// (times 0: every call from `after` on).
struct Fault {
  int32_t result = 0;
  int64_t times = 0;
  int64_t after = 0;
  bool Applies(int64_t call) const { return call >= after && (times == 0 || call < after + times); }
};

struct Terminal {
  std::string driverVersion;  // UTF-8
  std::string firmwareVersion;
  RecordBytes available{};   // the AvailableOptions answer
  ListBytes lists{};         // the AvailableValueLists answer
  std::string defaultsFile;  // empty: the built-in defaults
  int defaultsFileLine = 0;
  int calibrationMilliseconds = 200;
  std::map<std::string, Fault, std::less<>> faults;
};

Terminal BuiltInTerminal();
RecordBytes BuiltInDefaults();

// Reads terminal.ini over the built-in terminal; a key left out keeps the built-in value.
bool ParseTerminal(std::string_view text, const std::string& file, Terminal* terminal,
                   Problem* problem);
// The whole terminal in the terminal.ini schema.
std::string FormatTerminal(const Terminal& terminal);

// What in a record the terminal does not offer, as the settings tool bounds it; empty when
// every setting is one the terminal offers.
std::vector<std::string> RecordProblems(const RecordBytes& record, const Terminal& terminal);

// A file name inside the state directory: no path separator, no "..", not empty.
bool IsPlainFileName(std::string_view name);

}  // namespace skvread
