// The whole sheet on any driver answer: start-up load, capability discovery, every page created
// and shown (each tab visited), a few user actions, then OK, read back and apply on every page,
// and Yes to the save question. The fake driver answers from the input, results included.
//
// Whatever the driver says and the user does, nothing crashes or reads out of bounds, the sheet
// ends, and every record written to the driver keeps the bytes no page edits as the last record
// the tool loaded had them.
//
// Input, in this order:
//   12 result bytes, one per driver operation (resultOps): the low nibble picks the result of
//     the first call, the high nibble that of every later call (resultCodes);
//   the decode-learning mode the driver holds;
//   a byte of answers: bit i set answers No to the i-th save question, later ones get Yes;
//   an action count (low nibble) and three bytes per action (kind, a, b);
//   the driver's answer (AvailableOptions, AvailableValueLists, AllOptions, ScannerInfo): a mode
//     byte, then either the raw answer (odd mode; what the input lacks is 0xFF) or
//     (offset high, offset low, value) triples over the answer of a terminal that offers
//     everything.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_sheet.h"
#include "fuzz/round_trip.h"
#include "pages/session.h"
#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/driver.h"
#include "settings/settings.h"
#include "tests/support/fake_driver.h"

namespace {

using settings::AllOptions;

struct Answer {
  settings::AvailableOptions available;
  settings::AvailableValueLists lists;
  AllOptions options;
  settings::ScannerInfo info;
};
static_assert(sizeof(Answer) == 252 + 0xB60 + 252 + 768);

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() {
    if (size_ == 0) {
      return 0;
    }
    --size_;
    return *data_++;
  }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

constexpr std::array<const char*, 12> resultOps = {
    "SKVGetAvailableOptions",   "SKVLoadConfigFileEx",
    "SKVGetDecodeLearningMode", "SKVSaveConfigFileEx",
    "SKVSetDecodeLearningMode", "SKVSetAllOptions",
    "SKVGetScannerInfo",        "SKVGetScanningKey",
    "SKVSetScanningKey",        "SKVOpen",
    "SKVSaveCalibration",       "SKVSaveLogFile",
};
constexpr std::array<int32_t, 16> resultCodes = {
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    -1,
    1,
    settings::kLoadedDefaults,
    settings::kLearningModeUnsupported,
    -2,
    2,
    INT32_MIN,
    INT32_MAX,
};

// The bytes of AllOptions that no page reads or writes: bits 17..31 of enabledSymbologies, the
// unused byte of entries 0..16, entries 17..31, bytes 203 and 244..247.
constexpr std::array<uint8_t, sizeof(AllOptions)> UneditedMask() {
  std::array<uint8_t, sizeof(AllOptions)> mask{};
  mask[2] = 0xFE;
  mask[3] = 0xFF;
  for (int j = 0; j < settings::kEntryCount; ++j) {
    for (int b = 0; b < 6; ++b) {
      if (j >= settings::kSymbologyCount || b == 0) {
        mask[4 + 6 * j + b] = 0xFF;
      }
    }
  }
  mask[203] = 0xFF;
  for (int b = 244; b < 248; ++b) {
    mask[b] = 0xFF;
  }
  return mask;
}
constexpr std::array<uint8_t, sizeof(AllOptions)> uneditedMask = UneditedMask();
static_assert(uneditedMask[2] == 0xFE && uneditedMask[4] == 0xFF && uneditedMask[5] == 0);
static_assert(uneditedMask[4 + 6 * 17] == 0xFF && uneditedMask[195] == 0xFF);

// The fake driver, keeping the record each write must agree with: the one the start-up load
// gave, or the defaults a restore loaded.
class CheckingDriver : public test_support::FakeDriver {
 public:
  AllOptions reference{};

  int32_t SKVLoadConfigFileEx(AllOptions& options, const char16_t* fileName) override {
    const int32_t result = FakeDriver::SKVLoadConfigFileEx(options, fileName);
    const bool startUp =
        fileName == nullptr && (result == 0 || result == settings::kLoadedDefaults);
    const bool restore = fileName != nullptr && *fileName == u'\0' && result == 0;
    if (startUp || restore) {
      reference = options;
    }
    return result;
  }
  int32_t SKVSaveConfigFileEx(const AllOptions& options, const char16_t* fileName) override {
    Check(options, "a saved record");
    return FakeDriver::SKVSaveConfigFileEx(options, fileName);
  }
  int32_t SKVSetAllOptions(const AllOptions& options) override {
    Check(options, "a record set on the running driver");
    return FakeDriver::SKVSetAllOptions(options);
  }

 private:
  void Check(const AllOptions& options, const char* what) const {
    const auto* written = reinterpret_cast<const uint8_t*>(&options);
    const auto* loaded = reinterpret_cast<const uint8_t*>(&reference);
    for (size_t i = 0; i < sizeof(AllOptions); ++i) {
      if (((written[i] ^ loaded[i]) & uneditedMask[i]) != 0) {
        fuzz::Fail(what, "changes byte " + std::to_string(i) + " that no page edits");
      }
    }
  }
};

void ReadAnswer(Input& in, CheckingDriver& driver) {
  Answer answer{driver.available, driver.lists, driver.defaults, driver.scannerInfo};
  std::memcpy(answer.info.driverVersion, u"1.0", sizeof u"1.0");
  std::memcpy(answer.info.firmwareVersion, u"2.0", sizeof u"2.0");
  auto* bytes = reinterpret_cast<uint8_t*>(&answer);
  const bool raw = (in.Byte() & 1) != 0;
  if (raw) {
    std::memset(bytes, 0xFF, sizeof answer);
    std::memcpy(bytes, in.data(), std::min(in.size(), sizeof answer));
  } else {
    for (size_t i = 0; i + 3 <= in.size(); i += 3) {
      const uint8_t* t = in.data() + i;
      bytes[(size_t{t[0]} << 8 | t[1]) % sizeof answer] = t[2];
    }
  }
  driver.available = answer.available;
  driver.lists = answer.lists;
  driver.settingsFile = answer.options;
  // Restoring the defaults gives another record, with other bytes no page edits.
  driver.defaults = answer.options;
  for (uint8_t& byte : reinterpret_cast<uint8_t(&)[sizeof(AllOptions)]>(driver.defaults)) {
    byte ^= 0x5A;
  }
  driver.scannerInfo = answer.info;
}

struct Action {
  uint8_t kind, a, b;
};

constexpr std::array<std::u16string_view, 8> texts = {
    u"", u"0", u"7", u"255", u"256", u"-1", u"99999999999", u"１２ab",
};
constexpr std::array<int, 8> keys = {229, 230, 233, 234, 13, 32, ui::VK_ESCAPE, 0};

// Visits every tab, runs the input's actions, then OK; message boxes are answered as they open
// (Yes to a save question unless the input says No, OK to the others), and what is left open at
// the end is closed.
class FuzzFrontEnd : public ui::FrontEnd {
 public:
  FuzzFrontEnd(std::vector<Action> actions, uint8_t noAnswers)
      : actions_(std::move(actions)), noAnswers_(noAnswers) {}

  bool WaitForInput(ui::Runtime& rt) override {
    if (++waits_ > kMaxWaits) {
      fuzz::Fail("the sheet does not end", std::to_string(waits_));
    }
    const ui::Hwnd top = rt.ActiveWindow();
    if (top == ui::kNoWindow) {
      return false;
    }
    const ui::WindowState state = rt.Inspect(top);
    if (state.kind == ui::WindowKind::MessageBox) {
      AnswerBox(rt, state);
    } else if (tab_ < app::kPageCount) {
      rt.InputTab(tab_++);
    } else if (next_ < actions_.size()) {
      Act(rt, actions_[next_++]);
    } else if (state.kind == ui::WindowKind::Sheet && !okPressed_) {
      okPressed_ = true;
      rt.InputOk();
    } else {
      rt.InputClose();
    }
    return true;
  }

 private:
  static constexpr int kMaxWaits = 400;

  void AnswerBox(ui::Runtime& rt, const ui::WindowState& box) {
    if ((box.flags & 0xF) != ui::MB_YESNO) {
      rt.InputAnswer(ui::IDOK);
      return;
    }
    const bool no = questions_ < 8 && (noAnswers_ >> questions_ & 1) != 0;
    ++questions_;
    rt.InputAnswer(no ? ui::IDNO : ui::IDYES);
  }

  // The window the user acts on: the current page of the sheet, or the open dialog.
  static ui::WindowState Target(ui::Runtime& rt) {
    ui::WindowState state = rt.Inspect(rt.ActiveWindow());
    if (state.kind == ui::WindowKind::Sheet && state.currentPage >= 0 &&
        static_cast<size_t>(state.currentPage) < state.pages.size()) {
      return rt.Inspect(state.pages[static_cast<size_t>(state.currentPage)]);
    }
    return state;
  }

  static void Act(ui::Runtime& rt, const Action& action) {
    const ui::WindowState target = Target(rt);
    const ui::ControlState* control = nullptr;
    if (!target.controls.empty()) {
      control = &target.controls[action.a % target.controls.size()];
    }
    const int id = control != nullptr ? control->id : action.a;
    // Refused input (a hidden control, one of the wrong kind) is part of what is tried.
    switch (action.kind % 8) {
      case 0:
        rt.InputClick(id);
        break;
      case 1: {
        const int items = control != nullptr ? static_cast<int>(control->items.size()) : 0;
        rt.InputSelect(id, static_cast<int>(action.b % (items + 2)) - 1);
        break;
      }
      case 2:
        rt.InputType(id, texts[action.b % texts.size()]);
        break;
      case 3:
        rt.InputSpin(id, (action.b & 1) != 0 ? 1 : -1);
        break;
      case 4:
        rt.InputKeyDown(keys[action.b % keys.size()]);
        rt.InputKeyUp(keys[action.b % keys.size()]);
        break;
      case 5:
        rt.InputTab(action.b % app::kPageCount);
        break;
      case 6:
        rt.InputOk();
        break;
      default:
        rt.InputClose();
        break;
    }
  }

  std::vector<Action> actions_;
  uint8_t noAnswers_;
  int waits_ = 0;
  int tab_ = 0;
  size_t next_ = 0;
  bool okPressed_ = false;
  int questions_ = 0;
};

}  // namespace

namespace {
// Where the calibration dialog records the key it is to put back, one folder for the whole run.
std::string recordFolder;
}  // namespace

// The その他 page loads and unloads the EEPROM library on each start; held here, it stays mapped
// with its coverage counters, which the fuzzer keeps reading after an unload.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string eeprom = kernel::PlatformLibraryFolder() + "/eeprom.dll";
  dlopen(eeprom.c_str(), RTLD_NOW | RTLD_NODELETE);
  std::string pattern = "/tmp/skv-fuzz-records-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) {
    recordFolder = pattern;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  CheckingDriver driver;
  for (const char* op : resultOps) {
    const uint8_t pick = in.Byte();
    driver.Script(op, {resultCodes[pick & 0xF]});
    driver.SetDefaultResult(op, resultCodes[pick >> 4]);
  }
  driver.decodeLearningMode = in.Byte();
  const uint8_t noAnswers = in.Byte();
  std::vector<Action> actions(in.Byte() & 0xF);
  for (Action& action : actions) {
    action = Action{in.Byte(), in.Byte(), in.Byte()};
  }
  ReadAnswer(in, driver);

  settings::Settings current;
  settings::Capabilities capabilities{};
  pages::ApplyState apply;
  pages::SymbologyPagesState symbology;
  pages::TitleBuffer title;
  ui::Runtime runtime{resources::SkvsetModule()};
  FuzzFrontEnd frontEnd{std::move(actions), noAnswers};
  runtime.SetFrontEnd(&frontEnd);
  const kernel::RecordFolder records(recordFolder, "no folder for the records");
  pages::Session session{
      runtime, resources::SkvsetModule(), driver, current, capabilities, apply, symbology, title,
      records};

  // As the program starts: the load, then the sheet.
  if (settings::LoadSettings(driver, current) == 0) {
    settings::UnpackSettings(current);
    app::RunSheet(session);
  }
  runtime.SetFrontEnd(nullptr);
  return 0;
}
