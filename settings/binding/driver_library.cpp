// Forwards the driver operations to the driver library's C functions. The only file of the
// system that sees the library's header.
#include "settings/binding/driver_library.h"

#include "platform/skvread/skvread.h"

namespace settings {
namespace {

static_assert(sizeof(AllOptions) == SKV_ALL_OPTIONS_SIZE);
static_assert(sizeof(AvailableValueLists) == SKV_AVAILABLE_VALUE_LISTS_SIZE);
static_assert(sizeof(ScannerInfo) == SKV_SCANNER_INFO_SIZE);
static_assert(kSymbologyCount == SKV_SYMBOLOGY_COUNT);
static_assert(kLoadedDefaults == SKV_LOADED_DEFAULTS);
static_assert(kLearningModeUnsupported == SKV_LEARNING_NOT_SUPPORTED);

// The records go to the library as they lie in memory; the C types are opaque on purpose.
SKVAllOptions* Raw(AllOptions& options) { return reinterpret_cast<SKVAllOptions*>(&options); }
// Keeps const through the cast, so the calls that save or set options cannot be given a writable
// record by mistake.
const SKVAllOptions* Raw(const AllOptions& options) {
  return reinterpret_cast<const SKVAllOptions*>(&options);
}

// Each method bears the name of the C function it calls, so the leading :: is essential: without
// it the name would find the method itself. Results are returned unchanged, and callers judge
// them.
class LibraryDriver final : public Driver {
 public:
  int32_t SKVLoadConfigFileEx(AllOptions& options, const char16_t* fileName) override {
    return ::SKVLoadConfigFileEx(Raw(options), fileName);
  }
  int32_t SKVGetDecodeLearningMode(uint32_t& mode) override {
    return ::SKVGetDecodeLearningMode(&mode);
  }
  // The value lists are a record type of their own, which Raw does not cover, hence the separate
  // cast.
  int32_t SKVGetAvailableOptions(AvailableOptions& available, AvailableValueLists& lists,
                                 uint32_t reserved) override {
    return ::SKVGetAvailableOptions(Raw(available),
                                    reinterpret_cast<SKVAvailableValueLists*>(&lists), reserved);
  }
  int32_t SKVSaveConfigFileEx(const AllOptions& options, const char16_t* fileName) override {
    return ::SKVSaveConfigFileEx(Raw(options), fileName);
  }
  int32_t SKVSetDecodeLearningMode(uint32_t mode) override {
    return ::SKVSetDecodeLearningMode(mode);
  }
  int32_t SKVSetAllOptions(const AllOptions& options) override {
    return ::SKVSetAllOptions(Raw(options));
  }
  int32_t SKVGetScanningKey(uint32_t& key) override { return ::SKVGetScanningKey(&key); }
  int32_t SKVSetScanningKey(uint32_t key) override { return ::SKVSetScanningKey(key); }
  int32_t SKVOpen(uint32_t reserved1, uint32_t reserved2) override {
    return ::SKVOpen(reserved1, reserved2);
  }
  int32_t SKVSaveCalibration() override { return ::SKVSaveCalibration(); }
  int32_t SKVSaveLogFile() override { return ::SKVSaveLogFile(); }
  int32_t SKVClose() override { return ::SKVClose(); }
  int32_t SKVGetScannerInfo(ScannerInfo& info) override {
    return ::SKVGetScannerInfo(reinterpret_cast<SKVScannerInfo*>(&info));
  }
};

}  // namespace

// The caller owns the driver. Making it calls nothing in the library; SKVOpen and SKVClose remain
// the caller's to call.
std::unique_ptr<Driver> MakeLibraryDriver() { return std::make_unique<LibraryDriver>(); }

}  // namespace settings
