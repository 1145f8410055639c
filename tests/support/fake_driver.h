#pragma once
// A scanner driver for tests: records every call in order, answers from plain member records and
// takes scripted results per operation.
//
// Without a script every operation behaves like a small driver, as the library's built-in
// terminal does: the settings file starts missing (a load then gives `defaults` and
// kLoadedDefaults), a save writes it, the set operations change what the running driver holds,
// the defaults cannot be saved over, a file name with a path in it is refused, and calibrating
// or closing needs an open scanner. A scripted result replaces the natural one;
// as with the library's forced results, 0 and the operation's own success code still do the
// work, any other result does nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "settings/catalogue.h"
#include "settings/driver.h"
#include "settings/records.h"

namespace test_support {

struct DriverCall {
  std::string op;                               // operation name, e.g. "SKVSaveConfigFileEx"
  std::u16string fileName;                      // load and save: the name, or u"null" for none
  std::optional<settings::AllOptions> options;  // save and set all options: the record passed
  uint32_t value = 0;                           // the u32 argument (mode, key, reserved)
  int32_t result = 0;                           // what the call returned
};

class FakeDriver : public settings::Driver {
 public:
  FakeDriver() { OfferEverything(); }

  // ---- state the operations read and write ----
  std::optional<settings::AllOptions> settingsFile;  // nullopt = no settings file yet
  settings::AllOptions defaults{};                   // what an empty file name loads
  std::map<std::u16string, settings::AllOptions> namedFiles;
  settings::AllOptions running{};   // the record the running driver uses
  uint32_t decodeLearningMode = 0;  // get returns it, set replaces it
  uint32_t scanningKey = 1;
  bool open = false;
  settings::AvailableOptions available{};
  settings::AvailableValueLists lists{};
  settings::ScannerInfo scannerInfo{};

  // ---- scripting ----
  // The next calls of `op` return these results, one each, in order.
  void Script(const std::string& op, std::vector<int32_t> results) {
    for (int32_t r : results) {
      scripted_[op].push_back(r);
    }
  }
  // Every call of `op` without a queued result returns this.
  void SetDefaultResult(const std::string& op, int32_t result) { defaultResults_[op] = result; }

  // ---- what happened ----
  const std::vector<DriverCall>& calls() const { return calls_; }
  std::vector<std::string> ops() const {
    std::vector<std::string> names;
    for (const DriverCall& call : calls_) {
      names.push_back(call.op);
    }
    return names;
  }
  void ClearCalls() { calls_.clear(); }

  // A terminal that offers every setting, with the catalogue's limits; tests change what they
  // need.
  void OfferEverything() {
    available = {};
    for (int j = 0; j < settings::kEntryCount; ++j) {
      // The entries after the 17 symbologies have no lengths to set.
      const bool symbology = j < settings::kSymbologyCount;
      available.symbologies[j].minLength =
          symbology ? static_cast<uint8_t>(settings::initialLengthLowerBound[j]) : 0xFF;
      available.symbologies[j].maxLength =
          symbology ? static_cast<uint8_t>(settings::initialLengthUpperBound[j]) : 0xFF;
    }
    available.symbologies[31].unused = 2;         // byte 190: ITF alone
    available.symbologies[31].maxLength = 1;      // byte 192: NW-7 alone
    available.symbologies[31].checkCharMode = 1;  // byte 194: Code39 alone
    available.triggerKeys = 0x01FB;

    std::memset(&lists, 0xFF, sizeof lists);
    for (int j = 0; j < settings::kSymbologyCount; ++j) {
      settings::SymbologyValueLists& row = lists.symbologies[j];
      // Every output format the catalogue has a label for.
      for (int i = 0; i < settings::kOutputFormatSlots; ++i) {
        if (!settings::outputFormatLabelCatalogue[j][i].empty()) {
          row.outputFormats[i] = static_cast<uint8_t>(settings::initialOutputFormatCodes[j][i]);
        }
      }
      const int modes = j == 10 ? 4 : j == 11 ? 5 : 2;
      for (int m = 0; m < modes; ++m) {
        row.checkCharModes[m] = static_cast<uint8_t>(m);
      }
      row.checkCharOutputs[0] = 0;
      row.checkCharOutputs[1] = 1;
    }
    Fill(lists.readMode, {0, 1});
    Fill(lists.gainMode, {0, 1, 2, 3, 128});
    Fill(lists.buzzer, {0, 1});
    Fill(lists.led, {0, 1, 2});
    Fill(lists.outputDestination, {0, 3, 4});
    Fill(lists.suffixCode, {0, 1, 2, 3, 4});
    Fill(lists.readMethod, {0, 1});
    Fill(lists.verifyCount, {0, 9});
    Fill(lists.readCount, {1, 9});
    Fill(lists.readTimeout, {1, 9});
    Fill(lists.filterMode, {0, 1, 2, 3});
    Fill(lists.filterStartTime, {1, 8});
    Fill(lists.decoderLearning, {0, 1});
    Fill(lists.vibrator, {0, 1});
    Fill(lists.swingAngleMode, {0, 1, 2, 3});
    Fill(lists.laserFocus, {0, 1});
    Fill(lists.decodeLevel, {0, 1, 256});
  }

  // ---- settings::Driver ----
  int32_t SKVLoadConfigFileEx(settings::AllOptions& options, const char16_t* fileName) override {
    RecordFile("SKVLoadConfigFileEx", fileName, std::nullopt);
    const settings::AllOptions* source = FileFor(fileName);
    int32_t natural = 0;
    if (IsRefused(fileName)) {
      natural = kArgumentError;
      source = nullptr;
    } else if (source == nullptr) {
      natural = kFileError;
    } else if (fileName == nullptr && !settingsFile) {
      natural = settings::kLoadedDefaults;
    }
    return Run("SKVLoadConfigFileEx", natural, settings::kLoadedDefaults, [&] {
      if (source != nullptr) {
        options = *source;
      }
    });
  }

  int32_t SKVGetDecodeLearningMode(uint32_t& mode) override {
    Record("SKVGetDecodeLearningMode");
    return Run("SKVGetDecodeLearningMode", 0, settings::kLearningModeUnsupported,
               [&] { mode = decodeLearningMode; });
  }

  int32_t SKVGetAvailableOptions(settings::AvailableOptions& availableOut,
                                 settings::AvailableValueLists& listsOut,
                                 uint32_t reserved) override {
    Record("SKVGetAvailableOptions", reserved);
    return Run("SKVGetAvailableOptions", 0, 0, [&] {
      availableOut = available;
      // The caller's reserve at the end is left as it is.
      std::memcpy(&listsOut, &lists, offsetof(settings::AvailableValueLists, reserved));
    });
  }

  int32_t SKVSaveConfigFileEx(const settings::AllOptions& options,
                              const char16_t* fileName) override {
    RecordFile("SKVSaveConfigFileEx", fileName, options);
    // Neither the defaults nor a refused name can be written.
    const bool writable = fileName == nullptr || (*fileName != u'\0' && !IsRefused(fileName));
    return Run("SKVSaveConfigFileEx", writable ? 0 : kArgumentError, 0, [&] {
      if (fileName == nullptr) {
        settingsFile = options;
      } else if (writable) {
        namedFiles[fileName] = options;
      }
    });
  }

  int32_t SKVSetDecodeLearningMode(uint32_t mode) override {
    Record("SKVSetDecodeLearningMode", mode);
    return Run("SKVSetDecodeLearningMode", 0, settings::kLearningModeUnsupported,
               [&] { decodeLearningMode = mode; });
  }

  int32_t SKVSetAllOptions(const settings::AllOptions& options) override {
    Record("SKVSetAllOptions", 0, options);
    return Run("SKVSetAllOptions", 0, 0, [&] { running = options; });
  }

  int32_t SKVGetScanningKey(uint32_t& key) override {
    Record("SKVGetScanningKey");
    return Run("SKVGetScanningKey", 0, 0, [&] { key = scanningKey; });
  }

  int32_t SKVSetScanningKey(uint32_t key) override {
    Record("SKVSetScanningKey", key);
    return Run("SKVSetScanningKey", 0, 0, [&] { scanningKey = key; });
  }

  int32_t SKVOpen(uint32_t reserved1, uint32_t /*reserved2*/) override {
    Record("SKVOpen", reserved1);
    return Run("SKVOpen", 0, 0, [&] { open = true; });
  }

  int32_t SKVSaveCalibration() override {
    Record("SKVSaveCalibration");
    return Run("SKVSaveCalibration", open ? 0 : kNotOpen, 0, [] {});
  }

  int32_t SKVSaveLogFile() override {
    Record("SKVSaveLogFile");
    return Run("SKVSaveLogFile", 0, 0, [] {});
  }

  int32_t SKVClose() override {
    Record("SKVClose");
    return Run("SKVClose", open ? 0 : kNotOpen, 0, [&] { open = false; });
  }

  int32_t SKVGetScannerInfo(settings::ScannerInfo& info) override {
    Record("SKVGetScannerInfo");
    return Run("SKVGetScannerInfo", 0, 0, [&] { info = scannerInfo; });
  }

  // The library's results for a file that cannot be read or written, a refused file name and
  // a scanner that is not open.
  static constexpr int32_t kFileError = -1;
  static constexpr int32_t kArgumentError = -2;
  static constexpr int32_t kNotOpen = -3;

 private:
  template <typename T, std::size_t N>
  static void Fill(T (&slots)[N], std::initializer_list<std::type_identity_t<T>> values) {
    std::copy_n(values.begin(), std::min(values.size(), N), slots);
  }

  // A name with a path in it, or one that starts with a dot.
  static bool IsRefused(const char16_t* fileName) {
    if (fileName == nullptr) {
      return false;
    }
    const std::u16string_view name(fileName);
    return name.find_first_of(u"/\\") != std::u16string_view::npos ||
           name.find(u"..") != std::u16string_view::npos || name.starts_with(u'.');
  }

  // The record a load of this name gives; the defaults for a missing settings file.
  const settings::AllOptions* FileFor(const char16_t* fileName) const {
    if (fileName == nullptr) {
      return settingsFile ? &*settingsFile : &defaults;
    }
    if (*fileName == u'\0') {
      return &defaults;
    }
    const auto found = namedFiles.find(fileName);
    return found == namedFiles.end() ? nullptr : &found->second;
  }

  void Record(const char* op, uint32_t value = 0,
              std::optional<settings::AllOptions> options = std::nullopt) {
    calls_.push_back(DriverCall{op, {}, options, value});
  }
  void RecordFile(const char* op, const char16_t* fileName,
                  std::optional<settings::AllOptions> options) {
    Record(op, 0, options);
    calls_.back().fileName = fileName == nullptr ? u"null" : fileName;
  }

  template <typename Work>
  int32_t Run(const std::string& op, int32_t natural, int32_t alsoSuccess, Work work) {
    int32_t result = natural;
    if (auto queued = scripted_.find(op); queued != scripted_.end() && !queued->second.empty()) {
      result = queued->second.front();
      queued->second.pop_front();
    } else if (auto fixed = defaultResults_.find(op); fixed != defaultResults_.end()) {
      result = fixed->second;
    }
    if (result == 0 || result == alsoSuccess || result == natural) {
      work();
    }
    calls_.back().result = result;
    return result;
  }

  std::vector<DriverCall> calls_;
  std::map<std::string, std::deque<int32_t>> scripted_;
  std::map<std::string, int32_t> defaultResults_;
};

}  // namespace test_support
