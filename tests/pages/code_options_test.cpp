// The Code options page on the real runtime, as sequences of events over small driver answers:
// what it shows, what the editing copies and the record hold afterwards, its length warning and
// the save token it shares with the Read codes page.

#include "pages/code_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "pages/apply_step.h"
#include "pages/read_codes.h"
#include "pages/shared_page.h"
#include "platform/ui/updown.h"
#include "resources/resources.h"
#include "settings/catalogue.h"
#include "tests/pages/session_fixture.h"
#include "tests/support/input_steps.h"
#include "tests/support/session_sheet.h"
#include "tests/support/sheet_pages.h"

namespace {

using test_support::FakeDriver;
using test_support::SessionFixture;

constexpr int kReadCodes = 0;
constexpr int kCodeOptions = 1;
constexpr int kOtherSaver = 2;  // a page that saves the record as the behaviour pages do

struct Harness : SessionFixture {
  // Discovers what the fake driver offers, unpacks the loaded record and runs a sheet of the two
  // symbology pages and one more saving page.
  intptr_t Run() {
    EXPECT_TRUE(settings::DiscoverCapabilities(driver, capabilities));
    driver.ClearCalls();
    settings::UnpackSettings(settings);
    ui::WindowProc saver = [this](ui::Hwnd page, uint32_t message, uintptr_t,
                                  intptr_t lParam) -> intptr_t {
      if (message == ui::WM_NOTIFY && pages::NotifyCode(lParam) == ui::PSN_APPLY) {
        return static_cast<intptr_t>(pages::RunApplyStep(session, page, {}));
      }
      return 0;
    };
    ui::PageSpec specs[3] = {
        test_support::PageOf(session.instance, resources::kReadCodesTemplate,
                             pages::MakeReadCodesPage(session)),
        test_support::PageOf(session.instance, resources::kCodeOptionsTemplate,
                             pages::MakeCodeOptionsPage(session)),
        test_support::PageOf(session.instance, resources::kScannerOperationTemplate, saver)};
    return test_support::RunSessionSheet(session, specs);
  }

  ui::ControlState Control(int id) const { return SessionFixture::Control(kCodeOptions, id); }
};

// One wait for input: a look at the harness, or an input step on its runtime.
struct Event {
  template <typename F>
  requires std::invocable<F&, Harness&> Event(F f) : run(std::move(f)) {}
  Event(test_support::Step step) : run([step = std::move(step)](Harness& h) { step(h.rt); }) {}
  void operator()(Harness& h) const { run(h); }

  std::function<void(Harness&)> run;
};

// ---- input
using test_support::Click;
using test_support::Close;
using test_support::Ok;
using test_support::Select;
using test_support::Tab;
using test_support::Type;
Event SpinUp(int id) { return test_support::Spin(id, +1); }
Event SpinDown(int id) { return test_support::Spin(id, -1); }
// One scroll notification alone, as half of an arrow press.
Event Scroll() {
  return [](Harness& h) {
    h.rt.Send(h.Page(kCodeOptions), ui::WM_VSCROLL, ui::MakeWParam(ui::SB_ENDSCROLL, 0),
              resources::code_options::kMaxLengthSpin);
  };
}
Event Do(std::function<void(Harness&)> change) { return change; }

// ---- message boxes, checked and answered from inside their modal loop
Event AnswerBox(std::u16string text, std::u16string caption, uint32_t flags, int answer) {
  return [=](Harness& h) {
    const ui::WindowState box = h.rt.Inspect(h.rt.ActiveWindow());
    ASSERT_EQ(box.kind, ui::WindowKind::MessageBox);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, caption);
    EXPECT_EQ(box.flags, flags);
    test_support::Answer(answer)(h.rt);
  };
}
Event LengthWarning() {
  return [](Harness& h) {
    EXPECT_EQ(h.rt.Inspect(h.rt.ActiveWindow()).owner, h.Page(kCodeOptions));
    AnswerBox(u"設定内容の書き込みに失敗しました", u"ファイル書込エラー", 16, ui::IDOK)(h);
  };
}
Event SaveQuestion(int answer) {
  return AnswerBox(u"ini ファイルを保存しますか？", u"スキャナ設定ツール", 52, answer);
}
Event SaveFailed() {
  return AnswerBox(u"設定内容の書き込みに失敗しました", u"スキャナ設定", 16, ui::IDOK);
}
Event Boxes(size_t n) {
  return [n](Harness& h) { EXPECT_EQ(h.frontEnd.boxes().size(), n); };
}

// ---- what the page shows
Event Shown(std::initializer_list<int> ids, bool shown) {
  std::vector<int> all(ids);
  return [all, shown](Harness& h) {
    for (int id : all) {
      EXPECT_EQ(h.Control(id).visible, shown) << "control " << id;
    }
  };
}
Event Range(int low, int high) {
  return [low, high](Harness& h) {
    for (int id :
         {resources::code_options::kMinLengthSpin, resources::code_options::kMaxLengthSpin}) {
      const ui::ControlState spin = h.Control(id);
      EXPECT_EQ(spin.low, low) << "spin " << id;
      EXPECT_EQ(spin.high, high) << "spin " << id;
    }
  };
}
// Both spins' positions, and the same numbers in their fields.
Event Spins(int min, int max) {
  return [min, max](Harness& h) {
    EXPECT_EQ(h.Control(resources::code_options::kMinLengthSpin).position, min);
    EXPECT_EQ(h.Control(resources::code_options::kMaxLengthSpin).position, max);
    EXPECT_EQ(h.Control(resources::code_options::kMinLengthField).text,
              ui::UpDown::FormatPosition(min));
    EXPECT_EQ(h.Control(resources::code_options::kMaxLengthField).text,
              ui::UpDown::FormatPosition(max));
  };
}
Event Sel(int list, int position) {
  return [list, position](Harness& h) {
    EXPECT_EQ(h.Control(list).selection, position) << "list " << list;
  };
}
Event Items(int list, std::vector<std::u16string> items) {
  return [list, items](Harness& h) { EXPECT_EQ(h.Control(list).items, items) << "list " << list; };
}
Event ItemCount(int list, size_t n) {
  return [list, n](Harness& h) { EXPECT_EQ(h.Control(list).items.size(), n) << "list " << list; };
}
Event Text(int id, std::u16string text) {
  return [id, text](Harness& h) { EXPECT_EQ(h.Control(id).text, text) << "control " << id; };
}
Event Checked(int id, bool checked) {
  return [id, checked](Harness& h) { EXPECT_EQ(h.Control(id).checked, checked) << "box " << id; };
}
Event OnPage(int page) {
  return [page](Harness& h) { EXPECT_EQ(h.rt.Inspect(h.Sheet()).currentPage, page); };
}

// ---- the data
struct Sym {
  int min, max, format, mode, output;
};
void ExpectSym(const Sym& want, int min, int max, int format, int mode, int output,
               const char* where, int id) {
  EXPECT_EQ(min, want.min) << where << " " << id << " minLength";
  EXPECT_EQ(max, want.max) << where << " " << id << " maxLength";
  EXPECT_EQ(format, want.format) << where << " " << id << " outputFormat";
  EXPECT_EQ(mode, want.mode) << where << " " << id << " checkCharMode";
  EXPECT_EQ(output, want.output) << where << " " << id << " checkCharOutput";
}
// The editing copy of symbology `id`.
Event Copy(int id, Sym want) {
  return [id, want](Harness& h) {
    const settings::SymbologyEdit& e = h.settings.edits[id];
    ExpectSym(want, e.minLength, e.maxLength, e.outputFormat, e.checkCharMode, e.checkCharOutput,
              "copy", id);
  };
}
// Entry `id` of the record.
Event Record(int id, Sym want) {
  return [id, want](Harness& h) {
    const settings::SymbologySettings& s = h.settings.options.symbologies[id];
    ExpectSym(want, s.minLength, s.maxLength, s.outputFormat, s.checkCharMode, s.checkCharOutput,
              "record", id);
  };
}
// Entry `id` of the driver's settings file.
Event Saved(int id, Sym want) {
  return [id, want](Harness& h) {
    ASSERT_TRUE(h.driver.settingsFile.has_value());
    const settings::SymbologySettings& s = h.driver.settingsFile->symbologies[id];
    ExpectSym(want, s.minLength, s.maxLength, s.outputFormat, s.checkCharMode, s.checkCharOutput,
              "saved", id);
  };
}
Event Enabled(int id, bool on) {
  return [id, on](Harness& h) {
    EXPECT_EQ(h.settings.edits[id].enabled, on ? 1u : 0u) << id;
    EXPECT_EQ(h.settings.enableChecks[id], on ? 1 : 0) << id;
  };
}
Event Mask(uint32_t mask) {
  return [mask](Harness& h) { EXPECT_EQ(h.settings.options.enabledSymbologies, mask); };
}
Event SavedMask(uint32_t mask) {
  return [mask](Harness& h) {
    ASSERT_TRUE(h.driver.settingsFile.has_value());
    EXPECT_EQ(h.driver.settingsFile->enabledSymbologies, mask);
  };
}
Event Saves(int n) {
  return [n](Harness& h) { EXPECT_EQ(h.Count("SKVSaveConfigFileEx"), n); };
}
Event Tokens(int readCodes, int codeOptions) {
  return [readCodes, codeOptions](Harness& h) {
    EXPECT_EQ(h.symbology.readCodesSavesOnApply, readCodes);
    EXPECT_EQ(h.symbology.codeOptionsSavesOnApply, codeOptions);
  };
}
Event Restored(int32_t flag) {
  return [flag](Harness& h) { EXPECT_EQ(h.apply.defaultsJustRestored, flag); };
}
Event SetRestored() {
  return [](Harness& h) { h.apply.defaultsJustRestored = 1; };
}
Event Toggle(int32_t value) {
  return [value](Harness& h) { EXPECT_EQ(h.symbology.lengthWarningToggle, value); };
}

// ---- driver answers
void Offer(uint8_t (&slots)[settings::kValueListSlots], std::initializer_list<int> codes) {
  std::memset(slots, 0xFF, sizeof slots);
  std::transform(codes.begin(), codes.end(), slots,
                 [](int code) { return static_cast<uint8_t>(code); });
}
settings::SymbologyValueLists& ListsOf(FakeDriver& driver, int id) {
  return driver.lists.symbologies[id];
}

// Every symbology read, with the catalogue's limits as its lengths and every code 0.
void LoadEverything(Harness& h) {
  h.settings.options.enabledSymbologies = 0x1FFFF;
  for (int j = 0; j < settings::kSymbologyCount; ++j) {
    settings::SymbologySettings& s = h.settings.options.symbologies[j];
    s.minLength = static_cast<uint8_t>(settings::initialLengthLowerBound[j]);
    s.maxLength = static_cast<uint8_t>(settings::initialLengthUpperBound[j]);
  }
}

const std::vector<std::u16string> kCode39Formats = {u"Start/Stopｺｰﾄﾞ有り", u"Start/Stopｺｰﾄﾞ無し",
                                                    u"FullASCII,Start/Stopｺｰﾄﾞ有り",
                                                    u"FullASCII,Start/Stopｺｰﾄﾞ無し"};
const std::u16string kNoCheck = u"ﾁｪｯｸｷｬﾗｸﾀ無し";
const std::u16string kCheck = u"ﾁｪｯｸｷｬﾗｸﾀ有り";
const Sym kCode39Loaded{2, 52, 0, 0, 0};

constexpr int kCode39 = 0, kNw7 = 1, kWpc = 3, kIdf = 6, kCode93 = 8, kCode128 = 9, kMsi = 10;
constexpr int kLimited = 13, kExpStacked = 16;

using resources::code_options::kCheckCharModeHeading;
using resources::code_options::kCheckCharModeList;
using resources::code_options::kCheckCharOutputBox;
using resources::code_options::kMaxLengthField;
using resources::code_options::kMaxLengthSpin;
using resources::code_options::kMinLengthField;
using resources::code_options::kMinLengthSpin;
using resources::code_options::kOutputFormatHeading;
using resources::code_options::kOutputFormatList;
using resources::code_options::kReadEnabledBox;
using resources::code_options::kSubtypeText;
using resources::code_options::kSymbologyList;

struct SequenceCase {
  const char* name;
  std::function<void(Harness&)> setUp;  // the driver's answers and the loaded record
  std::vector<Event> events;            // one per wait for input
  intptr_t sheetResult;                 // 1 closed by OK
  std::vector<Event> after;             // once the sheet has closed
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class CodeOptionsSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(CodeOptionsSequence, Runs) {
  const SequenceCase& c = GetParam();
  Harness h;
  LoadEverything(h);
  if (c.setUp) {
    c.setUp(h);
  }
  for (size_t k = 0; k < c.events.size(); ++k) {
    h.frontEnd.Then([&h, &c, k](ui::Runtime&) {
      SCOPED_TRACE("event " + std::to_string(k));
      c.events[k](h);
    });
  }
  EXPECT_EQ(h.Run(), c.sheetResult);
  for (size_t k = 0; k < c.after.size(); ++k) {
    SCOPED_TRACE("after " + std::to_string(k));
    c.after[k](h);
  }
}

// As many digits as an edit field holds.
const std::u16string kLong(ui::kEditTextLimit, u'9');

const SequenceCase kSequences[] = {
    {"CreatedOnCode39",
     [](Harness& h) {
       h.settings.options.symbologies[kCode39] = {0, 3, 40, 2, 1, 1};
     },
     {Tab(kCodeOptions),
      Tokens(0, 1),
      Sel(kSymbologyList, 0),
      ItemCount(kSymbologyList, 17),
      Text(kSubtypeText, u" "),
      Shown({kReadEnabledBox, kMinLengthField, kMinLengthSpin, kMaxLengthField, kMaxLengthSpin,
             kOutputFormatList, kOutputFormatHeading, kCheckCharModeList, kCheckCharModeHeading,
             kCheckCharOutputBox},
            true),
      Range(2, 52),
      Spins(3, 40),
      Items(kOutputFormatList, kCode39Formats),
      Sel(kOutputFormatList, 2),
      Items(kCheckCharModeList, {kNoCheck, kCheck}),
      Sel(kCheckCharModeList, 1),
      Checked(kReadEnabledBox, true),
      Checked(kCheckCharOutputBox, true),
      Close()},
     0,
     {}},

    // Code39 is the only one read while ticked: its own lower bound, the numbers kept.
    {"SingleSymbologyLowerBoundOnTickAndUntick",
     [](Harness& h) { h.settings.options.enabledSymbologies = 0; },
     {Tab(kCodeOptions), Checked(kReadEnabledBox, false), Range(2, 52), Type(kMinLengthField, u"3"),
      SetRestored(), Click(kReadEnabledBox),
      Mask(0x00001), Enabled(kCode39, true), Range(1, 52), Spins(3, 52),
      // Ticking leaves the restore flag alone.
      Restored(1), SpinDown(kMinLengthSpin), SpinDown(kMinLengthSpin), Spins(1, 52),
      Click(kReadEnabledBox), Mask(0), Enabled(kCode39, false), Range(2, 52),
      // The position below the new range is brought into it.
      Spins(2, 52), Close()},
     0,
     {}},

    {"HighBitKeepsTheUsualLowerBound",
     [](Harness& h) { h.settings.options.enabledSymbologies = 0x80000000; },
     {Tab(kCodeOptions), Click(kReadEnabledBox), Mask(0x80000001), Range(2, 52), Close()},
     0,
     {}},

    // The warning on a switch: the list goes back, the lengths are dropped, the rest is stored.
    {"WarningOnSwitch",
     nullptr,
     {Tab(kCodeOptions), Type(kMinLengthField, u"20"), Type(kMaxLengthField, u"10"),
      Select(kOutputFormatList, 2), Select(kCheckCharModeList, 1), Click(kReadEnabledBox),
      Click(kCheckCharOutputBox), Select(kSymbologyList, kCode128), LengthWarning(),
      Sel(kSymbologyList, 0), Spins(2, 52), Copy(kCode39, {2, 52, 2, 1, 1}),
      Enabled(kCode39, false), Record(kCode39, kCode39Loaded), Mask(0x1FFFE),
      Sel(kOutputFormatList, 2), Sel(kCheckCharModeList, 1), Checked(kCheckCharOutputBox, true),
      Checked(kReadEnabledBox, false), Close()},
     0,
     {}},

    // "WPC Addon" begins with "WPC": the list still goes back to WPC itself.
    {"WarningOnSwitchFromWpc",
     [](Harness& h) { h.settings.options.symbologies[kWpc] = {0, 12, 16, 0, 0, 0}; },
     {Tab(kCodeOptions), Select(kSymbologyList, kWpc), Range(10, 18), Type(kMinLengthField, u"15"),
      Type(kMaxLengthField, u"12"), Select(kSymbologyList, kCode39), LengthWarning(),
      Sel(kSymbologyList, kWpc), Range(10, 18), Spins(12, 16),
      Items(kOutputFormatList, {u"通常出力", u"UPC-A 先頭の0出力なし", u"EAN/JAN/UPC-A GTINﾌｫｰﾏｯﾄ出力"}),
      Select(kSymbologyList, kCode39), Copy(kWpc, {12, 16, 0, 0, 0}), Close()},
     0,
     {}},

    {"WarningOnLeaveKeepsThePage",
     nullptr,
     {Tab(kCodeOptions), Type(kMinLengthField, u"30"), Type(kMaxLengthField, u"20"), SetRestored(),
      Tab(kReadCodes), LengthWarning(), OnPage(kCodeOptions), Restored(0),
      Copy(kCode39, kCode39Loaded), Record(kCode39, kCode39Loaded), Type(kMaxLengthField, u"40"),
      Tab(kReadCodes), OnPage(kReadCodes), Copy(kCode39, {30, 40, 0, 0, 0}),
      Record(kCode39, {30, 40, 0, 0, 0}), Close()},
     0,
     {}},

    // The question comes first, then the warning, and this page saves nothing.
    {"WarningOnApplyAfterTheQuestion",
     nullptr,
     {Tab(kCodeOptions), Type(kMinLengthField, u"30"), Type(kMaxLengthField, u"20"), Ok(),
      SaveQuestion(ui::IDYES), LengthWarning(), OnPage(kCodeOptions), Saves(0),
      Record(kCode39, kCode39Loaded), Type(kMaxLengthField, u"40"), Ok()},
     1,
     {Boxes(2), Saves(1), Saved(kCode39, {30, 40, 0, 0, 0})}},

    // Every arrow press sends two notifications; the warning comes on every second one.
    {"WarningOnEverySecondScroll",
     nullptr,
     {Tab(kCodeOptions), Type(kMinLengthField, u"30"), Type(kMaxLengthField, u"20"),
      SpinUp(kMaxLengthSpin), LengthWarning(), Boxes(1), Toggle(0), SpinUp(kMaxLengthSpin),
      LengthWarning(), Boxes(2), Scroll(), LengthWarning(), Toggle(1), Scroll(), Boxes(3),
      Toggle(0), Scroll(), LengthWarning(), Toggle(1),
      // A right pair keeps the toggle as it is.
      Type(kMaxLengthField, u"40"), Scroll(), SpinUp(kMaxLengthSpin), Toggle(1), Boxes(4),
      Spins(30, 41), Close()},
     0,
     {}},

    // The list and no heading hide; leaving stores format 0, a switch keeps the stored code.
    {"SymbologyWithoutOutputFormats",
     [](Harness& h) { h.settings.options.symbologies[kCode93].outputFormat = 7; },
     {Tab(kCodeOptions), Select(kSymbologyList, kCode93), Shown({kOutputFormatList}, false),
      Shown({kOutputFormatHeading}, true), Items(kOutputFormatList, {}),
      Select(kSymbologyList, kCode39), Copy(kCode93, {1, 70, 7, 0, 0}), Shown({kOutputFormatList}, true),
      Select(kSymbologyList, kCode93), Tab(kReadCodes), Record(kCode93, {1, 70, 0, 0, 0}), Close()},
     0,
     {}},

    // Without a settable minimum its field hides but its spin stays; a switch takes no lengths,
    // a leave does unless a spin shows 255.
    {"MinimumNotSettable",
     [](Harness& h) {
       h.driver.available.symbologies[kIdf].minLength = 255;
       h.settings.options.symbologies[kIdf] = {0, 70, 80, 0, 0, 0};
     },
     {Tab(kCodeOptions), Select(kSymbologyList, kIdf), Shown({kMinLengthField}, false),
      Shown({kMinLengthSpin, kMaxLengthField, kMaxLengthSpin}, true), Range(255, 67), Spins(70, 80),
      SpinUp(kMaxLengthSpin), Spins(70, 81), Select(kSymbologyList, kCode39),
      Copy(kIdf, {70, 80, 0, 0, 0}), Select(kSymbologyList, kIdf), Spins(70, 80),
      SpinUp(kMaxLengthSpin), Tab(kReadCodes), Record(kIdf, {70, 81, 0, 0, 0}), Tab(kCodeOptions),
      Type(kMaxLengthField, u"255"), Tab(kReadCodes), Record(kIdf, {70, 81, 0, 0, 0}), Close()},
     0,
     {}},

    // A single check-character mode is the one the scanner runs: a switch selects it whatever
    // is stored, and taking the list over stores it. Creation selects only a stored code.
    {"SingleCheckCharModeIsSelectedOnASwitchAndSaved",
     [](Harness& h) {
       Offer(ListsOf(h.driver, kCode39).checkCharModes, {1});
       Offer(ListsOf(h.driver, kNw7).checkCharModes, {1});
     },
     {Tab(kCodeOptions), Items(kCheckCharModeList, {kCheck}), Sel(kCheckCharModeList, -1),
      Tab(kReadCodes), Record(kCode39, kCode39Loaded), Tab(kCodeOptions),
      Select(kSymbologyList, kNw7), Items(kCheckCharModeList, {kCheck}), Sel(kCheckCharModeList, 0),
      Select(kSymbologyList, kCode39), Copy(kNw7, {2, 63, 0, 1, 0}), Sel(kCheckCharModeList, 0),
      Ok(), SaveQuestion(ui::IDYES)},
     1,
     {Saved(kCode39, {2, 52, 0, 1, 0}), Saved(kNw7, {2, 63, 0, 1, 0})}},

    // A check-character mode missing from several the driver lists selects nothing on a switch,
    // and a visit keeps it.
    {"MissingCheckCharModeSelectsNothingAndIsKept",
     [](Harness& h) {
       Offer(ListsOf(h.driver, kIdf).checkCharModes, {0, 1});
       h.settings.options.symbologies[kIdf].checkCharMode = 3;
     },
     {Tab(kCodeOptions), Select(kSymbologyList, kIdf), Sel(kCheckCharModeList, -1),
      Select(kSymbologyList, kCode39), Copy(kIdf, {2, 67, 0, 3, 0}), Select(kSymbologyList, kIdf),
      Tab(kReadCodes), Record(kIdf, {2, 67, 0, 3, 0}), Close()},
     0,
     {}},

    // The check-character output box shows a stored 2 as cleared: a visit keeps the 2, a tick stores 1.
    {"CheckCharOutputTheBoxCannotShowIsKept",
     [](Harness& h) { h.settings.options.symbologies[kCode39].checkCharOutput = 2; },
     {Tab(kCodeOptions), Checked(kCheckCharOutputBox, false), Tab(kReadCodes),
      Record(kCode39, {2, 52, 0, 0, 2}), Tab(kCodeOptions), Select(kSymbologyList, kNw7),
      Copy(kCode39, {2, 52, 0, 0, 2}), Select(kSymbologyList, kCode39),
      Checked(kCheckCharOutputBox, false), Click(kCheckCharOutputBox), Tab(kReadCodes),
      Record(kCode39, {2, 52, 0, 0, 1}), Close()},
     0,
     {}},

    {"MsiLabels",
     [](Harness& h) { h.settings.options.symbologies[kMsi].checkCharMode = 3; },
     {Tab(kCodeOptions), Select(kSymbologyList, kMsi),
      Items(kCheckCharModeList,
            {kNoCheck, u"ﾁｪｯｸｷｬﾗｸﾀ有り1桁(mod10)", u"ﾁｪｯｸｷｬﾗｸﾀ有り2桁(mod11 mod10)",
             u"ﾁｪｯｸｷｬﾗｸﾀ有り2桁(mod10 mod10)"}),
      Sel(kCheckCharModeList, 3), Shown({kOutputFormatList}, false), SetRestored(),
      Select(kCheckCharModeList, 1), Restored(0), Copy(kMsi, {1, 57, 0, 1, 0}), Close()},
     0,
     {}},

    {"DataBarSubtypeLine",
     nullptr,
     {Tab(kCodeOptions), Text(kSubtypeText, u" "), Select(kSymbologyList, kLimited),
      Text(kSubtypeText, u"(RSS Limited)"), Select(kSymbologyList, kExpStacked),
      Text(kSubtypeText, u"(RSS Expanded Stacked)"), Select(kSymbologyList, kCode128),
      Text(kSubtypeText, u""), Close()},
     0,
     {}},

    // The driver lists codes in another order than 0, 1, 2: creation still shows the stored
    // ones, labelled by code, and leaving writes them back unchanged. Creation keeps the
    // template's visibility.
    {"CreationSearchesTheStoredCodes",
     [](Harness& h) {
       Offer(ListsOf(h.driver, kCode39).outputFormats, {2, 0, 1});
       Offer(ListsOf(h.driver, kCode39).checkCharModes, {1, 0});
       Offer(ListsOf(h.driver, kCode39).checkCharOutputs, {0});
     },
     {Tab(kCodeOptions), Items(kOutputFormatList, {kCode39Formats[0], kCode39Formats[1], kCode39Formats[2]}),
      Sel(kOutputFormatList, 1), Items(kCheckCharModeList, {kCheck, kNoCheck}),
      Sel(kCheckCharModeList, 1), Shown({kCheckCharOutputBox}, true), Tab(kReadCodes),
      Record(kCode39, kCode39Loaded), Tab(kCodeOptions), Select(kSymbologyList, kNw7),
      Select(kSymbologyList, kCode39), Shown({kCheckCharOutputBox}, false), Close()},
     0,
     {}},

    // A stored code the lists do not show is kept by a switch, a leave and an apply.
    {"NoSelectionKeepsTheStoredCode",
     [](Harness& h) {
       Offer(ListsOf(h.driver, kCode39).outputFormats, {0, 1});
       Offer(ListsOf(h.driver, kCode39).checkCharModes, {1, 2});
       Offer(ListsOf(h.driver, kIdf).checkCharModes, {});
       h.settings.options.symbologies[kCode39] = {0, 2, 52, 5, 0, 0};
       h.settings.options.symbologies[kIdf] = {0, 2, 67, 0, 1, 0};
     },
     {Tab(kCodeOptions), Sel(kOutputFormatList, -1), Sel(kCheckCharModeList, -1),
      Select(kSymbologyList, kNw7), Copy(kCode39, {2, 52, 5, 0, 0}),
      Select(kSymbologyList, kCode39), Tab(kReadCodes), Record(kCode39, {2, 52, 5, 0, 0}),
      Tab(kCodeOptions), Select(kSymbologyList, kIdf), Shown({kCheckCharModeList}, false),
      Sel(kCheckCharModeList, -1), Tab(kReadCodes), Record(kIdf, {2, 67, 0, 1, 0}),
      Tab(kCodeOptions), Select(kSymbologyList, kCode39), Ok(), SaveQuestion(ui::IDYES)},
     1,
     {Saved(kCode39, {2, 52, 5, 0, 0}), Saved(kIdf, {2, 67, 0, 1, 0})}},

    // A stored output-format code the driver does not list selects nothing, on creation and on
    // a switch, and a visit keeps it.
    {"MissingOutputFormatCodeSelectsNothingAndIsKept",
     [](Harness& h) {
       Offer(ListsOf(h.driver, kCode39).outputFormats, {0, 2, 3});
       h.settings.options.symbologies[kCode39].outputFormat = 1;
     },
     {Tab(kCodeOptions), Sel(kOutputFormatList, -1), Tab(kReadCodes),
      Record(kCode39, {2, 52, 1, 0, 0}), Tab(kCodeOptions), Select(kSymbologyList, kNw7),
      Select(kSymbologyList, kCode39), Sel(kOutputFormatList, -1), Copy(kCode39, {2, 52, 1, 0, 0}),
      Ok(), SaveQuestion(ui::IDYES)},
     1,
     {Saved(kCode39, {2, 52, 1, 0, 0})}},

    // Limits of 255 and 63 give the spins the range 255 to 63, which holds neither stored length:
    // the minimum cannot be set and stays, the untouched maximum stays.
    {"LengthsTheRangeCannotHoldSurviveAVisit",
     [](Harness& h) {
       h.driver.available.symbologies[kCode39].minLength = 255;
       h.driver.available.symbologies[kCode39].maxLength = 63;
       h.settings.options.symbologies[kCode39] = {0, 2, 40, 0, 0, 0};
     },
     {Tab(kCodeOptions), Range(255, 63), Spins(63, 63), Tab(kReadCodes),
      Record(kCode39, {2, 40, 0, 0, 0}), Tab(kCodeOptions), Spins(63, 63), Ok(),
      SaveQuestion(ui::IDYES)},
     1,
     {Saved(kCode39, {2, 40, 0, 0, 0})}},

    // Settable lengths outside the range: each is taken over once the person changes it.
    {"ClampedLengthIsTakenOverOnceChanged",
     [](Harness& h) {
       h.driver.available.symbologies[kCode39].minLength = 10;
       h.driver.available.symbologies[kCode39].maxLength = 20;
       h.settings.options.symbologies[kCode39] = {0, 2, 40, 0, 0, 0};
     },
     {Tab(kCodeOptions), Spins(10, 20), Select(kSymbologyList, kNw7),
      Copy(kCode39, {2, 40, 0, 0, 0}), Select(kSymbologyList, kCode39), SpinDown(kMaxLengthSpin),
      Spins(10, 19), Tab(kReadCodes), Record(kCode39, {2, 19, 0, 0, 0}), Tab(kCodeOptions),
      Spins(10, 19), SpinUp(kMinLengthSpin), Tab(kReadCodes), Record(kCode39, {11, 19, 0, 0, 0}),
      Close()},
     0,
     {}},

    // A maximum the driver says cannot be set is never taken over, even when changed.
    {"UnsettableMaximumIsNeverTakenOver",
     [](Harness& h) {
       h.driver.available.symbologies[kCode39].maxLength = 255;
       h.settings.options.symbologies[kCode39] = {0, 3, 40, 0, 0, 0};
     },
     {Tab(kCodeOptions), Spins(3, 40), SpinUp(kMinLengthSpin),
      SpinUp(kMaxLengthSpin), Spins(4, 41), Tab(kReadCodes), Record(kCode39, {4, 40, 0, 0, 0}),
      Close()},
     0,
     {}},

    // Ticking 読取有効 re-judges the range; the untouched minimum stays as stored although the
    // spin kept the clamped number.
    {"TickingLeavesAnUntouchedLengthAsStored",
     [](Harness& h) {
       h.settings.options.enabledSymbologies = 0;
       h.settings.options.symbologies[kCode39] = {0, 1, 52, 0, 0, 0};
     },
     {Tab(kCodeOptions), Range(2, 52), Spins(2, 52), Click(kReadEnabledBox), Range(1, 52),
      Spins(2, 52), Tab(kReadCodes), Record(kCode39, {1, 52, 0, 0, 0}), Close()},
     0,
     {}},

    // Full lists without end marks, codes beyond every label table, duplicate codes.
    {"OddDriverLists",
     [](Harness& h) {
       uint8_t* formats = ListsOf(h.driver, kCode128).outputFormats;
       uint8_t* modes = ListsOf(h.driver, kCode128).checkCharModes;
       for (int i = 0; i < settings::kValueListSlots; ++i) {
         formats[i] = static_cast<uint8_t>(i);
         modes[i] = static_cast<uint8_t>(i);
       }
       Offer(ListsOf(h.driver, kIdf).checkCharModes, {200, 1, 1});
       h.settings.options.symbologies[kCode128].outputFormat = 14;
       h.settings.options.symbologies[kCode128].checkCharMode = 23;
       h.settings.options.symbologies[kIdf].checkCharMode = 1;
     },
     {Tab(kCodeOptions), Select(kSymbologyList, kCode128), ItemCount(kOutputFormatList, 15),
      Do([](Harness& h) {
        const ui::ControlState list = h.Control(kOutputFormatList);
        EXPECT_EQ(list.items[0], u"C128 ASCII + E128 ASCII");
        EXPECT_EQ(list.items[1], u"1");
        EXPECT_EQ(list.items[2], u"E128 ASCII");
        EXPECT_EQ(list.items[14], u"14");
      }),
      Sel(kOutputFormatList, 14), ItemCount(kCheckCharModeList, 24),
      Do([](Harness& h) {
        const ui::ControlState list = h.Control(kCheckCharModeList);
        EXPECT_EQ(list.items[1], kCheck);
        EXPECT_EQ(list.items[2], u"2");
        EXPECT_EQ(list.items[23], u"23");
      }),
      Sel(kCheckCharModeList, 23), Select(kSymbologyList, kIdf),
      Items(kCheckCharModeList, {u"200", kCheck, kCheck}), Sel(kCheckCharModeList, 1),
      Select(kCheckCharModeList, 0), Copy(kIdf, {2, 67, 0, 200, 0}), Select(kSymbologyList, kCode128),
      Select(kOutputFormatList, 13), Tab(kReadCodes), Record(kCode128, {1, 98, 13, 23, 0}),
      Close()},
     0,
     {}},

    // Back from the Read codes page: the box and the range follow, the lists stay as they were.
    {"ReturnAfterReadCodesUntickedTheShownSymbology",
     [](Harness& h) { h.settings.options.enabledSymbologies = 0x1; },
     {Tab(kCodeOptions), Range(1, 52), Select(kOutputFormatList, 2), Tab(kReadCodes),
      Record(kCode39, {2, 52, 2, 0, 0}), Click(resources::read_codes::SymbologyBox(kCode39)),
      Do([](Harness& h) { h.settings.options.symbologies[kCode39].outputFormat = 3; }),
      Tab(kCodeOptions), Checked(kReadEnabledBox, false), Range(2, 52),
      Copy(kCode39, {2, 52, 3, 0, 0}), Sel(kOutputFormatList, 2), Close()},
     0,
     {}},

    // Typed text that is no number within the range leaves the position as it was.
    {"TypedLengthsThatAreNoNumbers",
     nullptr,
     {Tab(kCodeOptions), Type(kMinLengthField, u"abc"), Tab(kReadCodes), Record(kCode39, kCode39Loaded),
      Tab(kCodeOptions), Type(kMinLengthField, u"-3"), Tab(kReadCodes),
      Record(kCode39, kCode39Loaded), Tab(kCodeOptions), Type(kMinLengthField, u""),
      Tab(kReadCodes), Record(kCode39, kCode39Loaded), Tab(kCodeOptions),
      Type(kMinLengthField, kLong), Tab(kReadCodes), Record(kCode39, kCode39Loaded),
      Tab(kCodeOptions), Type(kMinLengthField, u"1"), Tab(kReadCodes),
      Record(kCode39, kCode39Loaded), Tab(kCodeOptions), Type(kMinLengthField, u"x"),
      SpinUp(kMinLengthSpin), Spins(3, 52), Type(kMaxLengthField, u" 9 "), Tab(kReadCodes),
      Record(kCode39, {3, 9, 0, 0, 0}), Close()},
     0,
     {}},

    // Creating, leaving, choosing, scrolling and switching clear the restore flag, becoming
    // active does not; while it is set, an apply saves nothing and asks nothing.
    {"RestoreFlag",
     nullptr,
     {Tab(kOtherSaver), SetRestored(), Tab(kCodeOptions), Restored(0), SetRestored(),
      Tab(kOtherSaver), Restored(0), SetRestored(), Tab(kCodeOptions), Restored(1), Select(kOutputFormatList, 1), Restored(0), SetRestored(),
      SpinUp(kMaxLengthSpin), Restored(0), SetRestored(), Select(kSymbologyList, kNw7), Restored(0),
      SetRestored(), Ok()},
     1,
     {Boxes(0), Saves(0), [](Harness& h) { EXPECT_EQ(h.apply.saveState, pages::SaveState::NotAsked); }}},

    {"TokenWithCodeOptions",
     nullptr,
     {Tab(kCodeOptions), Tokens(0, 1), Tab(kReadCodes), Tokens(1, 0), Tab(kCodeOptions),
      Tokens(0, 1), Select(kOutputFormatList, 3), Ok(), SaveQuestion(ui::IDYES)},
     1,
     {Saves(1), Saved(kCode39, {2, 52, 3, 0, 0}), Tokens(0, 1)}},

    {"TokenWithReadCodes",
     nullptr,
     {Tab(kCodeOptions), Select(kOutputFormatList, 3), Tab(kReadCodes), Tokens(1, 0),
      Click(resources::read_codes::SymbologyBox(kNw7)), Ok(), SaveQuestion(ui::IDYES)},
     1,
     {Saves(1), Saved(kCode39, {2, 52, 3, 0, 0}), SavedMask(0x1FFFD), Tokens(1, 0)}},

    // A later page fails its save after the Read codes page saved: a box changed afterwards is
    // still read back by the next confirmation.
    {"ReadCodesKeepsTheTokenWhenALaterPageFails",
     [](Harness& h) { h.driver.Script("SKVSaveConfigFileEx", {0, -5}); },
     {Tab(kOtherSaver), Tab(kCodeOptions), Tab(kReadCodes), Ok(), SaveQuestion(ui::IDYES),
      SaveFailed(), OnPage(kReadCodes), Tokens(1, 0), Click(resources::read_codes::SymbologyBox(kCode39)),
      Ok()},
     1,
     {Saves(4), SavedMask(0x1FFFE)}},

    {"CodeOptionsKeepsTheTokenWhenALaterPageFails",
     [](Harness& h) { h.driver.Script("SKVSaveConfigFileEx", {0, -5}); },
     {Tab(kOtherSaver), Tab(kCodeOptions), Ok(), SaveQuestion(ui::IDYES), SaveFailed(),
      OnPage(kCodeOptions), Tokens(0, 1), Select(kOutputFormatList, 3), Type(kMaxLengthField, u"9"),
      Ok()},
     1,
     {Saves(4), Saved(kCode39, {2, 9, 3, 0, 0})}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CodeOptionsSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeOptionsPage, AnswersAsItsTableSays) {
  Harness h;
  LoadEverything(h);
  h.frontEnd.Then(Tab(kCodeOptions));
  h.frontEnd.Then([&h](ui::Runtime& rt) {
    const ui::Hwnd page = h.Page(kCodeOptions);
    auto command = [&](int id, uint16_t code) {
      return rt.Send(page, ui::WM_COMMAND, ui::MakeWParam(static_cast<uint16_t>(id), code), 0);
    };
    EXPECT_EQ(command(kSymbologyList, ui::CBN_SELCHANGE), 1);
    EXPECT_EQ(command(kSymbologyList, 3), 1);  // any other notification of the list
    EXPECT_EQ(command(kOutputFormatList, ui::CBN_SELCHANGE), 0);
    EXPECT_EQ(command(kCheckCharModeList, ui::CBN_SELCHANGE), 0);
    EXPECT_EQ(command(kReadEnabledBox, ui::BN_CLICKED), 0);
    EXPECT_EQ(command(kCheckCharOutputBox, ui::BN_CLICKED), 0);
    EXPECT_EQ(rt.Send(page, ui::WM_VSCROLL, 0, kMinLengthSpin), 0);
    ui::NotifyHeader cancel{page, 0, ui::PSN_QUERYCANCEL};
    EXPECT_EQ(rt.Send(page, ui::WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&cancel)), 0);
    // No shell dialog initialisation, unlike the Read codes page.
    EXPECT_EQ(rt.Shell(page).initDialog, 0u);
  });
  h.frontEnd.Then(Close());
  h.Run();
}

}  // namespace
