#pragma once
// The scanner driver's operations as the system sees them. The settings code calls this
// interface; the program binds it to the driver library, tests to a recording fake.

#include <cstdint>

#include "settings/records.h"

namespace settings {

inline constexpr int32_t kLoadedDefaults = -63738;           // start-up load: counts as success
inline constexpr int32_t kLearningModeUnsupported = -63728;  // decode-learning ops: success

class Driver {
 public:
  virtual ~Driver() = default;
  // fileName: nullptr = the settings file, u"" = the driver's defaults.
  virtual int32_t SKVLoadConfigFileEx(AllOptions& options, const char16_t* fileName) = 0;
  virtual int32_t SKVGetDecodeLearningMode(uint32_t& mode) = 0;
  virtual int32_t SKVGetAvailableOptions(AvailableOptions& available, AvailableValueLists& lists,
                                         uint32_t reserved) = 0;
  virtual int32_t SKVSaveConfigFileEx(const AllOptions& options, const char16_t* fileName) = 0;
  virtual int32_t SKVSetDecodeLearningMode(uint32_t mode) = 0;
  virtual int32_t SKVSetAllOptions(const AllOptions& options) = 0;
  virtual int32_t SKVGetScanningKey(uint32_t& key) = 0;
  virtual int32_t SKVSetScanningKey(uint32_t key) = 0;
  virtual int32_t SKVOpen(uint32_t reserved1, uint32_t reserved2) = 0;
  virtual int32_t SKVSaveCalibration() = 0;
  virtual int32_t SKVSaveLogFile() = 0;
  virtual int32_t SKVClose() = 0;
  virtual int32_t SKVGetScannerInfo(ScannerInfo& info) = 0;
};

}  // namespace settings
