// Random sessions over the whole sheet: random driver answers, random user actions on every page
// (ticks, selections, typed text, arrows, tab changes, OK, answers, trigger keys), each session
// ending in a confirmation answered Yes. A model of what each page must store, built from what
// its controls showed at each notification, follows the run; after every notification the
// record must equal the model's, and every save must write the model's record. The bytes no
// page edits, and the fields of pages never created, are checked against the loaded record on
// their own.
//
// Visits are sessions of their own: tabs, symbologies chosen to be shown, OK and Yes, no value
// edited. Every record they save is the loaded one but for the normalisations the pages make on
// purpose.
//
// SKV_SESSION_SEED (the first session's seed) and SKV_SESSION_COUNT choose the run. A failure
// names its session's seed; SKV_SESSION_SEED=<seed> SKV_SESSION_COUNT=1 repeats it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/run_sheet.h"
#include "pages/session.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/files.h"
#include "tests/support/rng.h"

namespace {

using namespace resources::code_options;
using namespace resources::others;
using namespace resources::read_keys;
using namespace resources::read_notification;
using namespace resources::scanner_operation;
using namespace resources::scanner_operation2;
using namespace resources::version;
using resources::read_codes::SymbologyBox;
using settings::AllOptions;
using settings::AvailableValueLists;
using test_support::EnvNumber;
using test_support::FakeDriver;
using test_support::Rng;

// The number of entries and enable bits the model follows. Entries 17 to 31 and bits 17 to 31 are
// instead expected to come back as loaded, which CheckWritten tests against the baseline.
constexpr int kSymbologies = 17;
// RandomResults queues this for loads made after start-up. There it counts as a failure:
// RestoreDefaults expects the failure box for any load result but 0, although the start-up load
// accepts this code.
constexpr int32_t kLoadedDefaults = -63738;
// Counts as success for both decode-learning operations, so ExpectSave goes on to SKVSetAllOptions
// after it and RestoreDefaults still takes over the mode.
constexpr int32_t kNoLearning = -63728;

// Page indexes in tab order.
enum PageIndex { kReadCodes, kCodeOptions, kOperation, kOperation2, kNotice, kKeys, kOthers, kVer };

// Widens char by char, which is right for ASCII only; the Japanese texts below are therefore
// written as UTF-16 literals.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Text of every kind a person or a paste can put into a field.
std::u16string RandomText(Rng& rng) {
  // The same text may land in a length field or in a scanner-operation box, and the two read it by
  // different rules: SpinPosition takes a whole number or nothing, BoxNumber takes whatever number
  // its first seven characters begin with.
  switch (rng.Below(12)) {
    case 0:
      return u"";
    case 1:
    case 2:
      return Ascii(std::to_string(rng.Below(300)));
    case 3:
      return Ascii(std::to_string(-rng.Below(300)));
    case 4:
      // Two numbers run together, mostly too long for 32 bits. A spin must fall back to its last
      // position, while a box stores just what the first seven characters say.
      return Ascii(std::to_string(rng.Word()) + std::to_string(rng.Word()));
    case 5: {
      // These separate the two readings of a number. SpinPosition strips spaces and tabs but not a
      // vertical tab, so "\v5" leaves the spin at its last position; strtol in BoxNumber skips the
      // vertical tab as white space and gives 5.
      const char* blanks[] = {" ", "  ", "\t", "+", "-", " +", "\v"};
      return Ascii(std::string(blanks[rng.Below(7)]) + std::to_string(rng.Below(100)) +
                   (rng.Percent(50) ? " " : ""));
    }
    case 6:
      // Digits followed by letters: "12x" is no whole number for a spin, but a box stores 12 from
      // it.
      return Ascii(std::to_string(rng.Below(100)) + (rng.Percent(50) ? "x" : "abc 1"));
    case 7: {
      // Limits and near-numbers. In a box "0x10" gives 0, as base 10 stops at the x, and
      // "2147483648" gives 2147483, the value of its first seven digits.
      const char16_t* words[] = {u"abc", u"0x10", u"255", u"256", u"-1", u"2147483648"};
      return words[rng.Below(6)];
    }
    case 8:
      // Full-width digits are not the digits 0 to 9 to either reading: a spin keeps its position,
      // and BoxNumber turns each such unit into a question mark and gets 0.
      return rng.Percent(50) ? u"１２" : u"ﾃｽﾄ３";
    case 9: {
      // A control character (NUL among them), a digit, an unpaired surrogate and DEL. With NUL in
      // front, BoxNumber's conversion ends at once and gives 0; with a line feed in front it skips
      // that and gives 5.
      std::u16string odd = {static_cast<char16_t>(rng.Below(32)), u'5',
                            static_cast<char16_t>(0xD800 + rng.Below(0x800)), u'\x7f'};
      return odd;
    }
    case 10:
      // Up to 4999 copies of one character, to go past field limits and to make digit runs that
      // would overflow a plain sum; SpinPosition caps its sum for such text.
      return std::u16string(static_cast<size_t>(rng.Below(5000)), u"0123456789a "[rng.Below(12)]);
    default:
      return Ascii(std::to_string(rng.Below(10)));
  }
}

// ---------------------------------------------------------------------------------------------
// Driver answers

template <typename T, size_t N>
void RandomList(Rng& rng, T (&slots)[N], T empty, int maxValue) {
  // Four shapes of list: 0 is empty, 1 has holes between values, 2 and 3 are values followed by
  // empty slots. As `used` may equal N, a completely full list without an end mark occurs too. The
  // values drawn never equal the end mark: the byte lists pass at most 255 as maxValue, giving 0
  // to 254, and the 32-bit lists get no negative values.
  const int style = rng.Below(4);
  const int used = rng.Below(static_cast<int>(N) + 1);
  for (size_t i = 0; i < N; ++i) {
    if (style == 0) {
      slots[i] = empty;  // nothing offered
    } else if (style == 1) {
      slots[i] = rng.Percent(50) ? empty : static_cast<T>(rng.Below(maxValue));  // scattered
    } else {
      slots[i] = static_cast<int>(i) < used ? static_cast<T>(rng.Below(maxValue)) : empty;
    }
  }
  if (style == 3 && rng.Percent(50)) {
    // Starts one past the end mark, which has to stay in place. With N = 8 and used = 3, slots 0
    // to 2 hold values, slot 3 stays empty and 4 to 7 get garbage. CountBefore must stop at slot
    // 3, while AnyBut sees the garbage as well.
    for (size_t i = static_cast<size_t>(used) + 1; i < N; ++i) {
      slots[i] = static_cast<T>(rng.Below(maxValue));  // garbage after the end mark
    }
  }
}

AllOptions RandomRecord(Rng& rng) {
  AllOptions record;
  // Filled as raw bytes so that the unused bytes and entries 17 to 31 hold random values too; had
  // they been zero, a page that cleared them would go unnoticed.
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) {
    bytes[i] = rng.Byte();
  }
  // Small values often, so that lists and spins show them.
  if (rng.Percent(70)) {
    // Walks the seven adjacent byte fields at offsets 196 to 202 and stops before unused203, which
    // keeps its random byte. Adding a field between them changes what this loop covers.
    for (uint8_t* b = &record.readMode; b <= &record.readMethod; ++b) {
      *b = static_cast<uint8_t>(rng.Below(rng.Percent(80) ? 6 : 256));
    }
    // Walks the adjacent 32-bit fields at offsets 204 to 248. unused244 lies among them and is
    // skipped, so that it keeps a full random word for the check that nobody writes it.
    for (uint32_t* w = &record.verifyCount; w <= &record.decodeLevel; ++w) {
      if (w != &record.unused244 && rng.Percent(80)) {
        *w = static_cast<uint32_t>(rng.Below(rng.Percent(90) ? 5 : 300));
      }
    }
    for (int j = 0; j < kSymbologies; ++j) {
      settings::SymbologySettings& e = record.symbologies[j];
      // The two ranges overlap, so a stored minimum may exceed its maximum. Editing sessions are
      // meant to meet such pairs; visits have them put in order by OrderLengths.
      e.minLength = static_cast<uint8_t>(rng.Below(40));
      e.maxLength = static_cast<uint8_t>(rng.Below(80));
      e.outputFormat = static_cast<uint8_t>(rng.Below(rng.Percent(80) ? 4 : 256));
      e.checkCharMode = static_cast<uint8_t>(rng.Below(rng.Percent(80) ? 4 : 256));
      e.checkCharOutput = static_cast<uint8_t>(rng.Below(rng.Percent(80) ? 2 : 256));
    }
  }
  // One symbology alone, so that the single-symbology lower lengths apply.
  if (rng.Percent(25)) {
    // Symbologies 0, 1 and 7 are the ones with a single-symbology lower length, and the last slot
    // adds a random one. The whole word is assigned, so bits 17 to 31 become 0; Offer::Range needs
    // that, as it compares the complete word with the one bit.
    const int alone[] = {0, 1, 7, rng.Below(kSymbologies)};
    record.enabledSymbologies = 1u << alone[rng.Below(4)];
  }
  return record;
}

// Every symbology's minimum at most its maximum.
void OrderLengths(AllOptions& record) {
  for (settings::SymbologySettings& e : record.symbologies) {
    if (e.minLength > e.maxLength) {
      std::swap(e.minLength, e.maxLength);
    }
  }
}

// Has to run before the settings are loaded and the capabilities discovered, since both get their
// answers from what is set here.
void RandomAnswers(Rng& rng, FakeDriver& driver) {
  AllOptions& available = driver.available;
  available = RandomRecord(rng);
  for (int j = 0; j < 32; ++j) {
    settings::SymbologySettings& e = available.symbologies[j];
    const int kind = rng.Below(8);
    // 255 marks a length that cannot be set, and kinds 0 and 2 produce it for one end at a time.
    // The ranges also allow a lower limit above the upper one, such as 15 and 4, which is why the
    // checks order the two ends with min and max before clamping.
    e.minLength = kind == 0 ? 255 : static_cast<uint8_t>(rng.Below(kind == 1 ? 256 : 20));
    e.maxLength = kind == 2 ? 255 : static_cast<uint8_t>(rng.Below(kind == 3 ? 256 : 100));
  }
  auto* bytes = reinterpret_cast<uint8_t*>(&available);
  // Must come after the loop above: these bytes lie in entry 31, and byte 192 is that entry's
  // maxLength, which the loop has just overwritten. Half of the time a byte is 0, meaning no
  // separate length for a symbology read alone.
  for (int b : {190, 192, 194}) {
    bytes[b] = rng.Percent(50) ? 0 : static_cast<uint8_t>(rng.Below(10));
  }
  // Mostly confined to the low nine bits, where the bits of the key boxes lie; the rest of the
  // time the high bits are random too and must not make a box appear.
  available.triggerKeys = rng.Percent(20) ? rng.Word() : (rng.Word() & 0x01FF);

  AvailableValueLists& lists = driver.lists;
  // One fill empties both kinds of list, as 0xFF is the end mark of the byte lists and four such
  // bytes make -1, the end mark of the 32-bit ones.
  std::memset(&lists, 0xFF, sizeof lists);
  for (int j = 0; j < 32; ++j) {
    settings::SymbologyValueLists& row = lists.symbologies[j];
    // Most sessions give this symbology format codes from the whole range 0 to 254, and most of
    // those codes are then swapped for the ones in `labelled`. The other symbologies keep to codes
    // below 8.
    const bool code128Codes = j == settings::kCode128 && rng.Percent(70);
    RandomList<uint8_t>(rng, row.outputFormats, 0xFF, code128Codes ? 255 : 8);
    if (code128Codes) {
      const uint8_t labelled[] = {0, 2, 4, 6, 8, 10, 16, 20, 24, 32, 34, 48, 64, 128, 192};
      for (uint8_t& code : row.outputFormats) {
        // End marks are left alone, so the length of the list does not change. Codes may repeat,
        // and CheckRefresh then has to know which of the equal entries gets selected.
        if (code != 0xFF && rng.Percent(80)) {
          code = labelled[rng.Below(15)];
        }
      }
    }
    RandomList<uint8_t>(rng, row.checkCharModes, 0xFF, rng.Percent(80) ? 6 : 255);
    RandomList<uint8_t>(rng, row.checkCharOutputs, 0xFF, 3);
  }
  RandomList<uint8_t>(rng, lists.readMode, 0xFF, 3);
  // The values listed here hardly matter to the model: it uses how many there are and takes what a
  // position stores from its own table. The same goes for the decode levels.
  RandomList<uint8_t>(rng, lists.gainMode, 0xFF, 200);
  RandomList<uint8_t>(rng, lists.buzzer, 0xFF, 3);
  RandomList<uint8_t>(rng, lists.led, 0xFF, 3);
  RandomList<uint8_t>(rng, lists.outputDestination, 0xFF, 5);
  RandomList<uint8_t>(rng, lists.suffixCode, 0xFF, 5);
  RandomList<uint8_t>(rng, lists.readMethod, 0xFF, 3);
  RandomList<int32_t>(rng, lists.verifyCount, -1, 10);
  RandomList<int32_t>(rng, lists.readCount, -1, 10);
  RandomList<int32_t>(rng, lists.readTimeout, -1, 10);
  RandomList<int32_t>(rng, lists.filterMode, -1, 4);
  RandomList<int32_t>(rng, lists.filterStartTime, -1, 10);
  RandomList<int32_t>(rng, lists.decoderLearning, -1, 2);
  RandomList<int32_t>(rng, lists.vibrator, -1, 2);
  RandomList<int32_t>(rng, lists.swingAngleMode, -1, 4);
  RandomList<int32_t>(rng, lists.laserFocus, -1, 2);
  RandomList<int32_t>(rng, lists.decodeLevel, -1, 300);

  // One session in five or so starts without a settings file, and Run still requires the load to
  // succeed.
  if (rng.Percent(80)) {
    driver.settingsFile = RandomRecord(rng);
  }
  driver.defaults = RandomRecord(rng);
  driver.decodeLearningMode = rng.Percent(50) ? rng.Word() : static_cast<uint32_t>(rng.Below(3));
  driver.scanningKey = rng.Percent(20) ? 0 : rng.Word();
  for (char16_t* text : {driver.scannerInfo.driverVersion, driver.scannerInfo.firmwareVersion}) {
    // Below(128) gives 0 to 127, so 128 stands apart as the slot filled to its last unit. The text
    // units themselves run from 1 to 0xFFFE, so none of them ends the text early.
    const int length = rng.Percent(20) ? 128 : rng.Below(128);  // 128: no NUL at all
    for (int i = 0; i < 128; ++i) {
      text[i] = i < length ? static_cast<char16_t>(1 + rng.Below(0xFFFE)) : u'\0';
    }
    // Needs room for a unit after the NUL: at length 126 the NUL is unit 126 and the Z unit 127,
    // while at 127 the NUL is already the last unit.
    if (length < 127) {
      text[length + 1] = u'Z';  // after the NUL: never shown
    }
  }
}

// Failures a driver may answer with, queued per operation for the coming calls.
void RandomResults(Rng& rng, FakeDriver& driver) {
  const char* ops[] = {"SKVSaveConfigFileEx",
                       "SKVSetDecodeLearningMode",
                       "SKVSetAllOptions",
                       "SKVLoadConfigFileEx",
                       "SKVGetDecodeLearningMode",
                       "SKVGetScanningKey",
                       "SKVOpen",
                       "SKVSaveCalibration",
                       "SKVSaveLogFile",
                       "SKVGetScannerInfo"};
  for (const char* op : ops) {
    // Leaves about seven operations in ten unscripted, so that whole saves still succeed often
    // enough to be checked.
    if (!rng.Percent(30)) {
      continue;
    }
    std::vector<int32_t> results;
    const int n = 1 + rng.Below(4);
    for (int i = 0; i < n; ++i) {
      const int pick = rng.Below(5);
      // Matches both the reading and the setting of the decode-learning mode, as both names
      // contain the word; each then may get the result that counts as success although it is not
      // 0.
      const bool learning = std::strstr(op, "DecodeLearning") != nullptr;
      const bool load = std::strcmp(op, "SKVLoadConfigFileEx") == 0;
      // One pick in five succeeds, one gives the operation's special code, or -5 where it has
      // none, and three give -1, -2 or -3.
      results.push_back(pick == 0   ? 0
                        : pick == 1 ? (learning ? kNoLearning
                                       : load   ? kLoadedDefaults
                                                : -5)
                                    : -1 - rng.Below(3));
    }
    driver.Script(op, results);
  }
}

// ---------------------------------------------------------------------------------------------
// What the controls showed

const ui::ControlState& Control(const ui::WindowState& state, int id) {
  // Returns a reference into `state`, so the caller must keep the window state alive while it uses
  // the control.
  for (const ui::ControlState& c : state.controls) {
    if (c.id == id) {
      return c;
    }
  }
  // A missing id fails the test but still yields an empty control, so that the check in progress
  // can finish and name its place instead of crashing.
  ADD_FAILURE() << "no control " << id;
  static const ui::ControlState none{};
  return none;
}

// The position an up-down control reports: a whole number in its buddy within the range, else
// its last position.
int SpinPosition(const ui::WindowState& state, int id) {
  // Low and high may stand in either order, as the range comes from the driver's answer unsorted.
  const ui::ControlState& spin = Control(state, id);
  const int lo = std::min(spin.low, spin.high);
  const int hi = std::max(spin.low, spin.high);
  // buddyIndex is a position in the window's list of controls and not a control id; a negative one
  // means no text to read.
  if (spin.buddyIndex < 0) {
    return spin.position;
  }
  std::u16string text = state.controls[static_cast<size_t>(spin.buddyIndex)].text;
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
    text.erase(text.begin());
  }
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) {
    text.pop_back();
  }
  // One sign is accepted. An empty text or a lone sign has no digits left after it and keeps the
  // last position, which also makes the later look at text[0] valid.
  const size_t sign = !text.empty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
  if (sign == text.size()) {
    return spin.position;
  }
  long long number = 0;
  for (size_t k = sign; k < text.size(); ++k) {
    if (text[k] < u'0' || text[k] > u'9') {
      return spin.position;
    }
    // The cap keeps thousands of digits from overflowing the sum. 1 << 40 lies beyond any int
    // range, so a capped number still fails the range test below.
    number = std::min(number * 10 + (text[k] - u'0'), 1LL << 40);
  }
  number = text[0] == u'-' ? -number : number;
  // A number outside the range is not clamped but ignored: "12" in a spin of 0 to 10 that last
  // stood at 4 reports 4.
  return number >= lo && number <= hi ? static_cast<int>(number) : spin.position;
}

// The number a scanner-operation box stores: C's conversion of its first seven characters.
int32_t BoxNumber(const std::u16string& text) {
  // Seven characters bound the result to 9999999, so the cast cannot overflow; "-123456789"
  // becomes -123456. A unit outside ASCII turns into a question mark, which ends the number there,
  // and text with no number in front gives 0.
  std::string narrow;
  for (size_t i = 0; i < text.size() && i < 7; ++i) {
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  }
  return static_cast<int32_t>(std::strtol(narrow.c_str(), nullptr, 10));
}

// How a scanner-operation box shows a stored number: signed decimal.
std::u16string NumberText(uint32_t stored) {
  // Stored values above 2147483647 show as negative numbers: 4294967295 appears as "-1". Behaviour
  // compares box texts with this form to tell whether a box was changed.
  return Ascii(std::to_string(static_cast<int32_t>(stored)));
}

// ---------------------------------------------------------------------------------------------
// The model: the state the tool must hold, changed only by what the pages showed.

struct Edit {
  // Holds 0 or 1. A tick changes it here first, and PackEnables carries it into the record's bit.
  uint32_t enabled;
  uint8_t min, max, format, mode, output;
  bool operator==(const Edit&) const = default;
};

// Follow changes the model from what the page showed before the event, and CheckState then
// compares it with the tool's own state. Nothing here may be copied from the tool's result, or the
// comparison would prove nothing.
struct Model {
  AllOptions record{};
  uint32_t learningMode = 0;
  std::array<Edit, kSymbologies> edits{};
  std::array<uint16_t, kSymbologies> checks{};
  // 255 until the save question was put, then 1 for Yes or 0 for No. The question comes once per
  // session: with 1 later saves go ahead unasked, with 0 the apply steps do nothing.
  int32_t saveState = 255;
  // 1 from a restore of the defaults until a page is next activated or left or one of several
  // controls changes. While it is 1 the editing pages skip their apply step.
  int32_t restored = 0;
  // This and codeOptionsToken decide which of the two symbology pages saves on apply: activating
  // one sets its own and clears the other's, so that both never save in the same confirmation.
  // Both start at 0.
  int32_t readCodesToken = 0;
  int32_t codeOptionsToken = 0;
  // The symbology the Code options page shows, as an index from 0 to 16. It stays behind the
  // list's selection when a switch is refused.
  int current = 0;
  // 1 after a warning about a wrong pair of lengths, which makes the next scroll notification with
  // a wrong pair pass in silence.
  int toggle = 0;
  // The length spins as the Code options page last set them.
  int shownMin = 0;
  int shownMax = 0;

  // Replaces all editing copies, so a change that was not packed into the record before is lost
  // here. Pages call for this on activation.
  void Unpack() {
    for (int j = 0; j < kSymbologies; ++j) {
      const settings::SymbologySettings& e = record.symbologies[j];
      const uint32_t on = (record.enabledSymbologies >> j) & 1;
      edits[j] = {on, e.minLength, e.maxLength, e.outputFormat, e.checkCharMode, e.checkCharOutput};
      checks[j] = static_cast<uint16_t>(on);
    }
  }
  // The loop ends at bit 16, so the higher bits keep their values: 0x8001FFFF with symbology 0
  // switched off becomes 0x8001FFFE.
  void PackEnables() {
    for (int j = 0; j < kSymbologies; ++j) {
      record.enabledSymbologies = edits[j].enabled == 1 ? record.enabledSymbologies | (1u << j)
                                                        : record.enabledSymbologies & ~(1u << j);
      checks[j] = edits[j].enabled != 0 ? 1 : 0;
    }
  }
  // Leaves out each entry's first byte, which is unused, and the entries from 17 on. The enabled
  // flags are not carried over here; PackEnables does that.
  void PackSettings() {
    for (int j = 0; j < kSymbologies; ++j) {
      settings::SymbologySettings& e = record.symbologies[j];
      e.minLength = edits[j].min;
      e.maxLength = edits[j].max;
      e.outputFormat = edits[j].format;
      e.checkCharMode = edits[j].mode;
      e.checkCharOutput = edits[j].output;
    }
  }
};

// The choice tables' values by list position; positions beyond hold 0.
struct Choices {
  int id;
  std::vector<uint32_t> values;
  // Exactly one of `byte` and `word` is set in each table below. Get and Set test `byte` and
  // otherwise go through `word`, so an entry with neither would dereference a null member pointer.
  uint8_t AllOptions::*byte = nullptr;
  uint32_t AllOptions::*word = nullptr;

  uint32_t Get(const AllOptions& r) const { return byte != nullptr ? r.*byte : r.*word; }
  void Set(AllOptions& r, uint32_t v) const {
    if (byte != nullptr) {
      r.*byte = static_cast<uint8_t>(v);
    } else {
      r.*word = v;
    }
  }
  // The driver may list more items than the table has values. With eight gain modes listed, a
  // selection at position 6 is past the table's five values and stores 0.
  uint32_t At(int p) const { return p < static_cast<int>(values.size()) ? values[p] : 0; }
  // Read back: the value at the selection; a list without one keeps the field.
  void ReadBack(AllOptions& r, const ui::WindowState& shown) const {
    // A list without a selection shows a stored value it does not know, and leaving the field
    // alone keeps that value from being lost by a mere look at the page.
    const int p = Control(shown, id).selection;
    if (p >= 0) {
      Set(r, At(p));
    }
  }
};

const Choices readMode{kReadModeList, {0, 1}, &AllOptions::readMode};
const Choices swingAngle{kSwingAngleList, {0, 1, 2, 3}, nullptr, &AllOptions::swingAngleMode};
const Choices laserFocus{kLaserFocusList, {0, 1}, nullptr, &AllOptions::laserFocus};
// Positions and stored values part here: the second item stores 3 and the third 4, so this list is
// searched by value when shown.
const Choices destination{kOutputDestinationList, {0, 3, 4}, &AllOptions::outputDestination};
const Choices suffix{kSuffixCodeList, {0, 1, 2, 3, 4}, &AllOptions::suffixCode};
// The third position stores 256, which does not fit a byte; the field is a 32-bit one.
const Choices decodeLevel{kDecodeLevelList, {0, 1, 256}, nullptr, &AllOptions::decodeLevel};
const Choices readMethod{kReadMethodList, {0, 1}, &AllOptions::readMethod};
const Choices filter{kFilterModeList, {0, 1, 2, 3}, nullptr, &AllOptions::filterMode};
const Choices gain{kGainList, {0, 1, 2, 3, 128}, &AllOptions::gainMode};
const Choices learning{kLearningList, {0, 1}, nullptr, &AllOptions::decoderLearning};
const Choices led{kLedList, {0, 1, 2}, &AllOptions::led};
const Choices buzzer{kBuzzerList, {0, 1}, &AllOptions::buzzer};
const Choices vibrator{kVibratorList, {0, 1}, nullptr, &AllOptions::vibrator};

// The four number fields of the scanner operation page: the box with its arrows and caption, the
// field it stores to, and the driver's pair of values that decides whether the three controls are
// visible.
struct NumberBox {
  int box, arrows, caption;
  uint32_t AllOptions::*field;
  int32_t (AvailableValueLists::*pair)[2];
};
const NumberBox numberBoxes[] = {
    {kVerifyCountBox, kVerifyCountArrows, kVerifyCountCaption, &AllOptions::verifyCount,
     &AvailableValueLists::verifyCount},
    {kReadCountBox, kReadCountArrows, kReadCountCaption, &AllOptions::readCount,
     &AvailableValueLists::readCount},
    {kReadTimeoutBox, kReadTimeoutArrows, kReadTimeoutCaption, &AllOptions::readTimeout,
     &AvailableValueLists::readTimeout},
    {kFilterStartBox, kFilterStartArrows, kFilterStartCaption, &AllOptions::filterStartTime,
     &AvailableValueLists::filterStartTime},
};

struct KeyBox {
  int id;
  uint32_t bit;
};
// The bits add up to 0x01FB. Bit 0x04 and the bits above 0x100 have no box, so reading the page
// back drops them, and CheckVisited allows for just that mask.
const KeyBox keyBoxes[] = {{kLeftTriggerBox, 0x01},    {kRightTriggerBox, 0x02},
                           {kLeftKeyBox, 0x08},        {kRightKeyBox, 0x10},
                           {kUpKeyBox, 0x20},          {kDownKeyBox, 0x40},
                           {kCentreTriggerBox, 0x100}, {kTriggerGripBox, 0x80}};

template <typename T, size_t N>
int CountBefore(const T (&list)[N], T end) {
  // Gives N for a list without an end mark, as find then returns the end of the array.
  return static_cast<int>(std::find(std::begin(list), std::end(list), end) - std::begin(list));
}
template <typename T, size_t N>
bool AnyBut(const T (&list)[N], T empty) {
  // Looks at every slot, past an end mark too: for {-1, 5} this is true although CountBefore gives
  // 0. Whether a list is visible and how many items it has can therefore disagree.
  return std::any_of(std::begin(list), std::end(list), [&](T v) { return v != empty; });
}

// What the driver's answer offers each symbology, read from the raw records.
struct Offer {
  // References into the fake driver, so an Offer sees its current answers and must not outlive it.
  const AllOptions& available;
  const AvailableValueLists& lists;

  // Symbologies 3, 15 and 16 take their length limits from the entries of 2, 12 and 14. Just the
  // limits are shared; the value lists are looked up under the symbology's own id.
  static int Source(int id) { return id == 3 ? 2 : id == 15 ? 12 : id == 16 ? 14 : id; }
  int Lower(int id) const { return available.symbologies[Source(id)].minLength; }
  int Upper(int id) const { return available.symbologies[Source(id)].maxLength; }
  int Single(int id) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&available);
    // Read by byte offset because these bytes sit in entry 31 under field names that mean
    // something else there. 0 means that the symbology has no such length.
    return id == 0 ? bytes[194] : id == 1 ? bytes[192] : id == 7 ? bytes[190] : 0;
  }
  std::pair<int, int> Range(int id, uint32_t enabled) const {
    // Compares the whole word, so one other bit, even one above 16, ends the special case. With
    // byte 190 at 4 and symbology 7 enabled alone, the word is 0x80 and the lower limit 4; at 0x81
    // the ordinary lower limit applies.
    const bool alone = enabled == (1u << id);
    return {Single(id) != 0 && alone ? Single(id) : Lower(id), Upper(id)};
  }
  const settings::SymbologyValueLists& Row(int id) const { return lists.symbologies[id]; }
  int FormatCount(int id) const {
    // The list has 24 slots, but no more than 15 formats are shown; a stored format found only
    // further on selects nothing.
    return std::min(CountBefore<uint8_t>(Row(id).outputFormats, 0xFF), 15);
  }
  bool FormatOffered(int id) const { return Row(id).outputFormats[0] != 0xFF; }
  int ModeCount(int id) const { return CountBefore<uint8_t>(Row(id).checkCharModes, 0xFF); }
  bool ModeOffered(int id) const { return ModeCount(id) >= 1; }
  uint8_t ModeCode(int id, int i) const {
    return i < ModeCount(id) ? Row(id).checkCharModes[i] : 0;
  }
  bool OutputOffered(int id) const {
    // One listed value leaves nothing to choose, so the box is offered from two on.
    return CountBefore<uint8_t>(Row(id).checkCharOutputs, 0xFF) >= 2;
  }
};

// ---------------------------------------------------------------------------------------------
// One session

struct Box {
  std::u16string text;
  uint32_t flags;
  // Stays 0, which is no button's id here, until Answer fills it in.
  int answer = 0;
};

// What a run went through, so that its figures show it reached every page.
struct Figures {
  // Filled across all sessions of a run, as each session gets a reference to the same object.
  long events = 0;
  long saves = 0;
  long confirmations = 0;
  long restores = 0;
  long calibrations = 0;
  std::array<long, app::kPageCount> created{};
};

class RandomSession : public ui::FrontEnd {
 public:
  enum class Kind { Editing, Visit };

  RandomSession(uint32_t seed, Figures& figures, Kind kind = Kind::Editing)
      : seed_(seed), rng_(seed), figures_(figures), visit_(kind == Kind::Visit) {}

  void Run() {
    // The random draws below depend on their order: every draw comes from the one generator, so an
    // added or moved one changes what all later actions of a given seed do.
    RandomAnswers(rng_, fake_);
    if (visit_) {
      // A stored minimum above the maximum is refused on confirming, and mending it is a touch.
      OrderLengths(fake_.defaults);
      if (fake_.settingsFile) {
        OrderLengths(*fake_.settingsFile);
      }
    }
    rt_.SetFrontEnd(this);
    const int32_t loaded = settings::LoadSettings(fake_, settings_);
    ASSERT_EQ(loaded, 0);
    settings::UnpackSettings(settings_);
    // Taken before any page exists. CheckWritten measures untouched bytes against this copy, and a
    // restore of the defaults replaces it.
    baseline_ = settings_.options;
    model_.record = settings_.options;
    model_.learningMode = settings_.decodeLearningMode;
    model_.Unpack();
    initialKey_ = fake_.scanningKey;
    ASSERT_TRUE(settings::DiscoverCapabilities(fake_, capabilities_));
    // Queued only now, so that the load and the discovery above run against an unscripted driver
    // and cannot end the session early.
    RandomResults(rng_, fake_);
    // The number of free actions on the sheet, 1 to 80 and in one session of five up to 300.
    // Answers to boxes and actions in the calibration dialog do not count.
    budget_ = 1 + rng_.Below(rng_.Percent(20) ? 300 : 80);

    session_.instance.LoadString(1, title_.text, pages::TitleBuffer::kSize);
    app::PageTable table = app::MakePageTable(session_);
    for (int i = 0; i < app::kPageCount; ++i) {
      // Takes the page's own procedure out and puts a wrapper in its place; the wrapper keeps a
      // copy, so the call reaches the real page with the checks around it.
      ui::WindowProc real = std::move(table[i].proc);
      table[i].proc = [this, i, real](ui::Hwnd page, uint32_t message, uintptr_t w,
                                      intptr_t l) -> intptr_t {
        return Dispatch(i, real, page, message, w, l);
      };
    }
    apply_.saveState = pages::SaveState::NotAsked;
    ui::SheetHeader header{};
    header.size = app::kSheetHeaderSize;
    header.flags = app::kSheetFlags;
    header.instance = &session_.instance;
    header.iconId = resources::kAppIcon;
    header.caption = title_.text;
    header.pageCount = app::kPageCount;
    header.pages = table.data();
    header.callback = app::SheetCallback;
    // The whole session runs inside this call: the runtime asks WaitForInput for each action and
    // the pages' events arrive through Dispatch. Figures that depend on the visited pages can be
    // gathered only after it returns.
    if (rt_.PropertySheet(header) == 1) {
      ++figures_.confirmations;
    }
    rt_.SetFrontEnd(nullptr);
    for (int i = 0; i < app::kPageCount; ++i) {
      figures_.created[i] += created_[i] ? 1 : 0;
    }
    CheckEnd();
  }

  // ---- the front-end: one random action per wait
  bool WaitForInput(ui::Runtime& rt) override {
    // Stops a session that would go on for ever, for example when mending the lengths never
    // succeeds, since that does not count towards the limit in Finish.
    if (++waits_ > 20000 || ::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "the session does not end";
      return false;
    }
    const ui::Hwnd active = rt.ActiveWindow();
    const ui::WindowState top = rt.Inspect(active);
    // A box or a dialog is served before the sheet, as the page's handler that opened it is still
    // waiting for it to close.
    if (top.kind == ui::WindowKind::MessageBox) {
      Answer(rt, top);
    } else if (top.kind == ui::WindowKind::Dialog) {
      InDialog(rt);
    } else if (top.kind == ui::WindowKind::Sheet) {
      // Dispatch counts its calls in depth_. A handler may wait inside a box or a dialog, but
      // reaching the sheet itself at a depth above 0 would mean input arriving in the middle of an
      // event.
      EXPECT_EQ(depth_, 0) << "input asked for inside a page's own handling";
      if (budget_ > 0) {
        --budget_;
        OnSheet(rt, top);
      } else {
        Finish(rt, top);
      }
    } else {
      ADD_FAILURE() << "no sheet, dialog or box is active";
      return false;
    }
    return true;
  }

  void MessageBoxOpened(ui::Runtime& rt, ui::Hwnd box) override {
    const ui::WindowState state = rt.Inspect(box);
    // The order of this list matters: a Step remembers its length before the event, so the boxes
    // from there on are the ones that event opened.
    boxes_.push_back({state.text, state.flags});
  }

 private:
  void Answer(ui::Runtime& rt, const ui::WindowState& box) {
    int answer = ui::IDOK;
    // The low four bits of the flags hold the kind of buttons. Any box that is not a Yes/No box
    // gets OK.
    if ((box.flags & 0x0F) == ui::MB_YESNO) {
      // No is possible only while free actions remain and never on a visit, so a session whose
      // budget is spent still gets to its save unless an earlier No has settled the question.
      answer = !visit_ && budget_ > 0 && rng_.Percent(10) ? ui::IDNO : ui::IDYES;
    }
    if (!boxes_.empty()) {
      // The last box opened is the one being answered. ApplyStep and Others read the answer from
      // here to know what the model's save state becomes.
      boxes_.back().answer = answer;
    }
    EXPECT_TRUE(rt.InputAnswer(answer)) << rt.LastInputError();
  }

  void InDialog(ui::Runtime& rt) {
    const int keys[] = {229, 230, 233, 234, 231, 232, 13, 27, 65};
    // The results are ignored, since a key or button may be refused in the dialog's present state.
    // Half of the draws are key presses; OK and close each come up one time in six.
    switch (rng_.Below(6)) {
      case 0:
        rt.InputOk();
        break;
      case 1:
        rt.InputClose();
        break;
      case 2:
        rt.InputKeyUp(keys[rng_.Below(9)]);
        break;
      default:
        rt.InputKeyDown(keys[rng_.Below(9)]);
        break;
    }
  }

  void OnSheet(ui::Runtime& rt, const ui::WindowState& sheet) {
    if (visit_) {
      const int roll = rng_.Below(100);
      // On the Code options page this selects a symbology; elsewhere the same roll falls through
      // to a tab change. A visit so shows many symbologies but changes none of their values.
      if (roll < 45 && sheet.currentPage == kCodeOptions) {
        rt.InputSelect(kSymbologyList, rng_.Below(kSymbologies));
      } else if (roll < 90) {
        rt.InputTab(rng_.Below(app::kPageCount));
      } else {
        rt.InputOk();
      }
      return;
    }
    // Out of 100 rolls 15 change the tab, 2 press OK, 2 press a key and 81 go to a control of the
    // current page.
    const int roll = rng_.Below(100);
    if (roll < 15) {
      rt.InputTab(rng_.Below(app::kPageCount));
      return;
    }
    if (roll < 17) {
      rt.InputOk();
      return;
    }
    if (roll < 19) {
      rt.InputKeyDown(rng_.Percent(50) ? 229 : rng_.Below(256));
      return;
    }
    const ui::WindowState page = rt.Inspect(sheet.pages[static_cast<size_t>(sheet.currentPage)]);
    if (page.controls.empty()) {
      return;
    }
    // Picks among all controls, static texts and hidden ones included, so the runtime is also
    // asked for input it has to refuse. The results are not checked for that reason.
    const ui::ControlState& c =
        page.controls[static_cast<size_t>(rng_.Below(static_cast<int>(page.controls.size())))];
    switch (c.kind) {
      case ui::ControlKind::Check:
        rt.InputClick(c.id);
        break;
      case ui::ControlKind::Button:
        // Restoring the defaults ends the session: rarely.
        if (c.id != kRestoreDefaultsButton || rng_.Percent(10)) {
          rt.InputClick(c.id);
        }
        break;
      case ui::ControlKind::List:
        rt.InputSelect(c.id, c.items.empty() ? 0 : rng_.Below(static_cast<int>(c.items.size())));
        break;
      case ui::ControlKind::Edit:
        rt.InputType(c.id, RandomText(rng_));
        break;
      case ui::ControlKind::UpDown:
        // One to three arrow clicks in random directions, enough to meet the warning that comes
        // with every second notification of a wrong pair.
        for (int n = 1 + rng_.Below(3); n > 0; --n) {
          rt.InputSpin(c.id, rng_.Percent(50) ? 1 : -1);
        }
        break;
      default:
        rt.InputClick(c.id);  // refused: not a button
        break;
    }
  }

  // The confirmation: OK until the sheet closes, mending a wrong pair of lengths first.
  void Finish(ui::Runtime& rt, const ui::WindowState& sheet) {
    // A refused save keeps the sheet open, and RandomResults queues no more than four results per
    // operation, so the refusals should run out well before 60 tries.
    if (++finishes_ > 60) {
      ADD_FAILURE() << "the sheet does not close on OK";
      rt.PostQuit(1);
      return;
    }
    if (sheet.currentPage == kCodeOptions) {
      const ui::WindowState page = rt.Inspect(sheet.pages[kCodeOptions]);
      // Compares the low bytes, as Shown does, so that this agrees with what the page will refuse
      // on OK.
      const int lo = SpinPosition(page, kMinLengthSpin) & 0xFF;
      const int hi = SpinPosition(page, kMaxLengthSpin) & 0xFF;
      if (lo > hi) {
        EXPECT_FALSE(visit_) << "seed " << seed_ << ": a visit shows a minimum above the maximum";
        // Arrows to the ends of the range always mend the pair.
        const bool down = ++mends_ % 2 == 0;
        EXPECT_TRUE(rt.InputSpin(down ? kMinLengthSpin : kMaxLengthSpin, down ? -1 : 1))
            << rt.LastInputError();
        // Takes back the count from above, since a step towards a valid pair is not a refused
        // confirmation.
        --finishes_;
        return;
      }
    }
    EXPECT_TRUE(rt.InputOk()) << rt.LastInputError();
  }

  // ---- the pages, watched
  intptr_t Dispatch(int index, const ui::WindowProc& real, ui::Hwnd page, uint32_t message,
                    uintptr_t w, intptr_t l) {
    // These two are passed straight on, without a step for the model and outside the count of
    // events.
    if (message == ui::WM_ACTIVATE ||
        (message == ui::WM_NOTIFY && Code(l) == ui::PSN_QUERYCANCEL)) {
      return real(page, message, w, l);
    }
    // Must be read before the page handles the event. The handler may refill or reselect its
    // controls, and the model has to work from what the person saw.
    const ui::WindowState before = rt_.Inspect(page);
    const size_t calls = fake_.calls().size();
    const size_t boxes = boxes_.size();
    ++depth_;
    const intptr_t result = real(page, message, w, l);
    --depth_;
    if (message == ui::WM_INITDIALOG) {
      // Set before the model follows the event, as CheckState compares some flags only once their
      // page exists.
      created_[index] = true;
    }
    ++figures_.events;
    Step step{index,  page,   message, w,    message == ui::WM_NOTIFY ? Code(l) : 0,
              before, result, calls,   boxes};
    // The order matters: the model has to take the event in before the tool's state is compared
    // with it.
    Follow(step);
    CheckState(step);
    return result;
  }

  // Valid for WM_NOTIFY only, where the last parameter points to the header; for other messages it
  // may be any number. Step therefore carries code 0 for them.
  static int32_t Code(intptr_t l) { return reinterpret_cast<const ui::NotifyHeader*>(l)->code; }

  struct Step {
    int index;
    ui::Hwnd page;
    uint32_t message;
    uintptr_t w;
    int32_t code;
    ui::WindowState before;  // the page as it showed when the event came
    intptr_t result;
    size_t calls;  // driver calls and boxes before the event
    size_t boxes;
  };

  std::string Where(const Step& s) const {
    return "seed " + std::to_string(seed_) + ", page " + std::to_string(s.index) + ", message " +
           std::to_string(s.message) + " code " + std::to_string(s.code) + " w " +
           std::to_string(s.w);
  }

  void Follow(const Step& s) {
    switch (s.index) {
      case kReadCodes:
        return ReadCodes(s);
      case kCodeOptions:
        return CodeOptions(s);
      case kOperation:
      case kOperation2:
      case kNotice:
      case kKeys:
        return Behaviour(s);
      case kOthers:
        return Others(s);
      default:
        return Version(s);
    }
  }

  // The texts of the boxes the event opened.
  std::vector<std::u16string> NewBoxes(const Step& s) const {
    std::vector<std::u16string> texts;
    for (size_t i = s.boxes; i < boxes_.size(); ++i) {
      texts.push_back(boxes_[i].text);
    }
    return texts;
  }
  std::vector<std::string> NewCalls(const Step& s) const {
    std::vector<std::string> ops;
    for (size_t i = s.calls; i < fake_.calls().size(); ++i) {
      ops.push_back(fake_.calls()[i].op);
    }
    return ops;
  }
  // No driver call at all, and exactly the boxes given, in that order.
  void ExpectQuiet(const Step& s, std::vector<std::u16string> boxes = {}) {
    EXPECT_EQ(NewCalls(s), std::vector<std::string>{}) << Where(s);
    EXPECT_EQ(NewBoxes(s), boxes) << Where(s);
  }

  // ---- the save: the model's record, then the decode-learning mode, then the running driver
  bool ExpectSave(const Step& s, size_t& at) {
    // Moves `at` past a call just when its name matches. The caller compares `at` with the number
    // of calls afterwards, so both a missing step and one too many are found.
    const auto next = [&](const char* op) -> const test_support::DriverCall* {
      if (at >= fake_.calls().size() || fake_.calls()[at].op != op) {
        ADD_FAILURE() << "expected " << op << " at " << Where(s);
        return nullptr;
      }
      return &fake_.calls()[at++];
    };
    const test_support::DriverCall* save = next("SKVSaveConfigFileEx");
    if (save == nullptr) {
      return false;
    }
    CheckWritten(s, *save->options);
    // The first failure ends the sequence. Returning here without moving on lets the caller's
    // count show any later call as an error.
    if (save->result != 0) {
      return false;
    }
    // Noted before the later steps are known: the file is written by then even if setting the mode
    // or the running options fails.
    savedFile_ = save->options;
    ++figures_.saves;
    const test_support::DriverCall* mode = next("SKVSetDecodeLearningMode");
    if (mode == nullptr) {
      return false;
    }
    EXPECT_EQ(mode->value, model_.learningMode) << Where(s);
    if (mode->result != 0 && mode->result != kNoLearning) {
      return false;
    }
    const test_support::DriverCall* all = next("SKVSetAllOptions");
    if (all == nullptr) {
      return false;
    }
    CheckWritten(s, *all->options);
    if (all->result == 0) {
      applied_ = all->options;
    }
    return all->result == 0;
  }

  // A record on its way to the driver: the model's, and the bytes nobody edits as loaded.
  void CheckWritten(const Step& s, const AllOptions& written) {
    if (visit_) {
      CheckVisited(s, written);
    }
    EXPECT_EQ(std::memcmp(&written, &model_.record, sizeof written), 0)
        << Where(s) << ": the record differs from the model at byte "
        << FirstDiff(written, model_.record);
    const auto* out = reinterpret_cast<const uint8_t*>(&written);
    const auto* in = reinterpret_cast<const uint8_t*>(&baseline_);
    // The mask covers bits 17 to 31, which belong to no symbology the pages know.
    EXPECT_EQ(written.enabledSymbologies & 0xFFFE0000u, baseline_.enabledSymbologies & 0xFFFE0000u)
        << Where(s);
    for (int offset = 4; offset < 196; ++offset) {
      const int entry = (offset - 4) / 6;
      // Bytes that must equal the baseline: entries from 17 on, which start at byte 106, the
      // unused first byte of each entry, and all the others while the Code options page was never
      // created.
      if (entry >= kSymbologies || (offset - 4) % 6 == 0 || !created_[kCodeOptions]) {
        EXPECT_EQ(out[offset], in[offset]) << Where(s) << ": byte " << offset;
      }
    }
    EXPECT_EQ(written.unused203, baseline_.unused203) << Where(s);
    EXPECT_EQ(written.unused244, baseline_.unused244) << Where(s);
    // Fields of the pages never created.
    const auto same = [&](int page, std::initializer_list<std::pair<int, int>> spans) {
      if (created_[page]) {
        return;
      }
      for (auto [from, to] : spans) {
        for (int offset = from; offset < to; ++offset) {
          EXPECT_EQ(out[offset], in[offset])
              << Where(s) << ": byte " << offset << " of page " << page;
        }
      }
    };
    same(kOperation, {{196, 197}, {200, 203}, {204, 224}, {236, 244}, {248, 252}});
    same(kOperation2, {{197, 198}, {224, 228}});
    same(kNotice, {{198, 200}, {228, 232}});
    same(kKeys, {{232, 236}});
  }

  // What a visit saves: the loaded record, but for the only changes the pages make on purpose,
  // each of them made or not yet made. The Read keys page clears bit 0x0004 and the bits above
  // 0x0100; the Code options page stores output format 0 for a symbology without output formats
  // and the check-character mode for a symbology that offers a single one.
  void CheckVisited(const Step& s, const AllOptions& written) {
    // Turns each permitted change back in a copy and then asks for equality in all bytes. A field
    // holding neither the loaded value nor the permitted one stays different and fails.
    AllOptions undone = written;
    // A loaded 0x0206 may be saved as 0x0002: bit 0x04 and bit 0x0200 have no box.
    if (written.triggerKeys == (baseline_.triggerKeys & 0x01FBu)) {
      undone.triggerKeys = baseline_.triggerKeys;
    }
    for (int j = 0; j < kSymbologies; ++j) {
      const settings::SymbologySettings& entry = written.symbologies[j];
      if (!offer().FormatOffered(j) && entry.outputFormat == 0) {
        undone.symbologies[j].outputFormat = baseline_.symbologies[j].outputFormat;
      }
      // The single mode is selected whatever is stored, so taking the page over stores it. With
      // several modes an unknown one selects nothing and is kept, so no change is allowed there.
      if (offer().ModeCount(j) == 1 && entry.checkCharMode == offer().ModeCode(j, 0)) {
        undone.symbologies[j].checkCharMode = baseline_.symbologies[j].checkCharMode;
      }
    }
    EXPECT_EQ(std::memcmp(&undone, &baseline_, sizeof undone), 0)
        << Where(s) << ": a visit changed byte " << FirstDiff(undone, baseline_);
  }

  static int FirstDiff(const AllOptions& a, const AllOptions& b) {
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    // Gives the byte offset, which the offsets asserted in records.h turn into a field, or -1 for
    // equal records.
    for (int i = 0; i < static_cast<int>(sizeof a); ++i) {
      if (x[i] != y[i]) {
        return i;
      }
    }
    return -1;
  }

  // The apply step of an editing page, as it must have run.
  struct Hooks {
    bool maySave = true;
    bool hasValidate = false;
    bool valid = true;
    std::function<void()> readBack;
  };
  void ApplyStep(const Step& s, const Hooks& hooks) {
    std::vector<std::u16string> boxes;
    intptr_t answer = ui::PSNRET_NOERROR;
    size_t at = s.calls;
    size_t box = s.boxes;
    // Three reasons to save nothing and still let the sheet close: the defaults were just
    // restored, the other symbology page has the right to save, or the person answered No before.
    if (model_.restored == 1 || !hooks.maySave || model_.saveState == 0) {
      return Done(s, boxes, answer, at);
    }
    if (model_.saveState == 255) {
      boxes.push_back(u"ini ファイルを保存しますか？");
      // A question that never appeared counts as No here; Done then reports the missing box.
      const bool yes = box < boxes_.size() && boxes_[box].answer == ui::IDYES;
      ++box;
      model_.saveState = yes ? 1 : 0;
      if (!yes) {
        return Done(s, boxes, answer, at);
      }
    }
    // Comes after the question, so the answer stays given even though the lengths are refused, and
    // the next OK does not ask again.
    if (hooks.hasValidate && !hooks.valid) {
      boxes.push_back(u"設定内容の書き込みに失敗しました");
      return Done(s, boxes, ui::PSNRET_INVALID_NOCHANGEPAGE, at);
    }
    // Has to precede ExpectSave, which compares the written record with the model's: what the page
    // shows is stored first and then saved.
    hooks.readBack();
    if (!ExpectSave(s, at)) {
      boxes.push_back(u"設定内容の書き込みに失敗しました");
      answer = ui::PSNRET_INVALID_NOCHANGEPAGE;
    }
    Done(s, boxes, answer, at);
  }
  void Done(const Step& s, const std::vector<std::u16string>& boxes, intptr_t answer, size_t at) {
    // `at` stands one past the last call accounted for, so anything the page called beyond that
    // shows up here.
    EXPECT_EQ(at, fake_.calls().size()) << Where(s) << ": more driver calls than a save";
    EXPECT_EQ(NewBoxes(s), boxes) << Where(s);
    EXPECT_EQ(s.result, answer) << Where(s);
  }

  // ---- Read codes
  void ReadCodes(const Step& s) {
    // Reads the boxes as they were before the event, into both the check states and the editing
    // copies' flags.
    const auto readBoxes = [&] {
      for (int n = 0; n < kSymbologies; ++n) {
        const bool on = Control(s.before, SymbologyBox(n)).checked;
        model_.checks[n] = on ? 1 : 0;
        model_.edits[n].enabled = on ? 1 : 0;
      }
    };
    if (s.message == ui::WM_INITDIALOG || s.code == ui::PSN_SETACTIVE) {
      model_.readCodesToken = 1;
      model_.codeOptionsToken = 0;
      model_.restored = 0;
      // The boxes are set from the record, so the record has to be up to date by then; the page
      // being left packs its changes when it is deactivated.
      model_.Unpack();
      ExpectQuiet(s);
      const ui::WindowState after = rt_.Inspect(s.page);
      for (int n = 0; n < kSymbologies; ++n) {
        EXPECT_EQ(Control(after, SymbologyBox(n)).checked, model_.checks[n] != 0)
            << Where(s) << " box " << n;
      }
    } else if (s.code == ui::PSN_KILLACTIVE) {
      // Leaving the page packs the enable bits alone, whereas the apply step also packs the
      // lengths and codes of the editing copies.
      model_.restored = 0;
      readBoxes();
      model_.PackEnables();
      ExpectQuiet(s);
      EXPECT_EQ(s.result, 0) << Where(s);
    } else if (s.code == ui::PSN_APPLY) {
      Hooks hooks;
      hooks.maySave = model_.readCodesToken == 1;
      hooks.readBack = [&] {
        readBoxes();
        model_.PackEnables();
        model_.PackSettings();
      };
      ApplyStep(s, hooks);
    } else {
      ExpectQuiet(s);
    }
  }

  // ---- Code options
  Offer offer() const { return {fake_.available, fake_.lists}; }

  // What the Code options page showed when an event came, and how the page stores it.
  struct Shown {
    Offer o;
    const ui::WindowState& b;
    Model& m;
    // A copy of model_.current from before the event, so the methods go on storing to the
    // symbology that was shown even while the model moves to the next one.
    int id;  // the symbology shown
    int lo;  // the low bytes of the spins' positions
    int hi;

    bool Wrong() const { return lo > hi; }
    bool Ticked(int box) const { return Control(b, box).checked; }
    Edit& edit() const { return m.edits[id]; }
    // The code at the selection of a list; a list without one keeps the stored code.
    uint8_t Format(uint8_t stored) const {
      const int p = Control(b, kOutputFormatList).selection;
      // No selection, or a position beyond what is listed, keeps the stored code, so a code the
      // driver does not offer survives a look at the page.
      return p >= 0 && p < o.FormatCount(id) ? o.Row(id).outputFormats[p] : stored;
    }
    uint8_t Mode(uint8_t stored) const {
      const int p = Control(b, kCheckCharModeList).selection;
      return p >= 0 && p < o.ModeCount(id) ? o.ModeCode(id, p) : stored;
    }
    // The check-character output box ticked or cleared; a box still showing the stored value keeps
    // it.
    uint8_t Output(uint8_t stored) const {
      // The box can show just two states, but any byte may be stored. A stored 7 shows as clear
      // and stays 7 while the box is clear; ticking stores 1.
      return Ticked(kCheckCharOutputBox) == (stored == 1) ? stored
             : Ticked(kCheckCharOutputBox)                ? 1
                                                          : 0;
    }
    void StoreEnabled() const {
      m.checks[id] = Ticked(kReadEnabledBox) ? 1 : 0;
      edit().enabled = Ticked(kReadEnabledBox) ? 1 : 0;
    }
    // A length the driver lets be set and the person changed since the page set it.
    void StoreLengths() const {
      // Compares with what the page set, not with the stored length. A stored minimum of 3 in a
      // range of 5 to 20 is shown as 5: left alone it stays 3, moved to 6 it becomes 6.
      if (o.Lower(id) != 255 && lo != m.shownMin) {
        edit().min = static_cast<uint8_t>(lo);
      }
      if (o.Upper(id) != 255 && hi != m.shownMax) {
        edit().max = static_cast<uint8_t>(hi);
      }
    }
    // The full takeover on leaving and on apply: the shown symbology goes into its copy, then all
    // copies go into the record. The caller must have ruled out a wrong pair first.
    void TakeOver() const {
      StoreEnabled();
      if (lo != 255 && hi != 255) {
        StoreLengths();
      }
      // Unlike on a switch of symbology, a symbology without formats gets 0 here. This is one of
      // the two changes to entries that CheckVisited permits.
      edit().format = o.FormatOffered(id) ? Format(edit().format) : 0;
      edit().mode = Mode(edit().mode);
      edit().output = Output(edit().output);
      m.PackEnables();
      m.PackSettings();
    }
  };

  static constexpr char16_t kLengthWarning[] = u"設定内容の書き込みに失敗しました";

  void CodeOptions(const Step& s) {
    const Shown shown{offer(),
                      s.before,
                      model_,
                      model_.current,
                      SpinPosition(s.before, kMinLengthSpin) & 0xFF,
                      SpinPosition(s.before, kMaxLengthSpin) & 0xFF};
    // Control ids count for WM_COMMAND only; 0 makes the comparisons below fail for other
    // messages, whose parameter means something else.
    const int control = s.message == ui::WM_COMMAND ? ui::LowWord(s.w) : 0;
    const int code = ui::HighWord(s.w);
    if (s.message == ui::WM_INITDIALOG) {
      CodeOptionsCreated(s);
    } else if (s.code == ui::PSN_SETACTIVE) {
      CodeOptionsActivated(s);
    } else if (control == kSymbologyList && code == ui::CBN_SELCHANGE) {
      SymbologySwitched(s, shown);
    } else if (control == kOutputFormatList && code == ui::CBN_SELCHANGE) {
      // Goes into the editing copy alone. The record follows when the page is left or applied.
      shown.edit().format = shown.o.FormatOffered(shown.id) ? shown.Format(shown.edit().format) : 0;
      model_.restored = 0;
      ExpectQuiet(s);
    } else if (control == kCheckCharModeList && code == ui::CBN_SELCHANGE) {
      shown.edit().mode = shown.Mode(shown.edit().mode);
      model_.restored = 0;
      ExpectQuiet(s);
    } else if (control == kReadEnabledBox && code == ui::BN_CLICKED) {
      EnableClicked(s, shown);
    } else if (s.message == ui::WM_VSCROLL) {
      SpinChecked(s, shown);
    } else if (s.code == ui::PSN_KILLACTIVE) {
      model_.restored = 0;
      if (shown.Wrong()) {
        ExpectQuiet(s, {kLengthWarning});
        // A result other than 0 keeps the page active, and nothing of what it shows is stored, not
        // even the enabled flag.
        EXPECT_NE(s.result, 0) << Where(s);
      } else {
        shown.TakeOver();
        ExpectQuiet(s);
        EXPECT_EQ(s.result, 0) << Where(s);
      }
    } else if (s.code == ui::PSN_APPLY) {
      Hooks hooks;
      hooks.maySave = model_.codeOptionsToken == 1;
      hooks.hasValidate = true;
      hooks.valid = !shown.Wrong();
      hooks.readBack = [&shown] { shown.TakeOver(); };
      ApplyStep(s, hooks);
    } else {
      ExpectQuiet(s);
    }
  }

  void CodeOptionsCreated(const Step& s) {
    model_.restored = 0;
    model_.codeOptionsToken = 1;
    model_.readCodesToken = 0;
    model_.Unpack();
    // A newly created page starts at symbology 0, whatever was shown before.
    model_.current = 0;
    ExpectQuiet(s);
    CheckSpins(s, 0);
    const ui::WindowState after = rt_.Inspect(s.page);
    EXPECT_EQ(Control(after, kReadEnabledBox).checked, (model_.record.enabledSymbologies & 1) != 0)
        << Where(s);
    EXPECT_EQ(Control(after, kCheckCharOutputBox).checked,
              model_.record.symbologies[0].checkCharOutput == 1)
        << Where(s);
  }

  void CodeOptionsActivated(const Step& s) {
    model_.codeOptionsToken = 1;
    model_.readCodesToken = 0;
    const int p = Control(s.before, kSymbologyList).selection;
    // The list decides which symbology is shown after a return to the page; without a selection
    // the former one stays.
    model_.current = p >= 0 ? p : model_.current;
    model_.Unpack();
    ExpectQuiet(s);
    const ui::WindowState after = rt_.Inspect(s.page);
    EXPECT_EQ(Control(after, kReadEnabledBox).checked, model_.checks[model_.current] != 0)
        << Where(s);
    CheckSpins(s, model_.current);
  }

  // The shown symbology's controls go into its copy; a wrong pair warns and keeps it shown.
  void SymbologySwitched(const Step& s, const Shown& shown) {
    model_.restored = 0;
    const int id = shown.id;
    if (shown.Wrong()) {
      ExpectQuiet(s, {kLengthWarning});
    } else {
      ExpectQuiet(s);
      // A lower length that cannot be set holds back both lengths on a switch, the maximum too.
      // TakeOver has no such outer test, so there the maximum can still be stored by itself.
      if (shown.o.Lower(id) != 255) {
        shown.StoreLengths();
      }
    }
    // An unoffered format is left as stored here rather than set to 0, and nothing is packed into
    // the record yet.
    if (shown.o.FormatOffered(id)) {
      shown.edit().format = shown.Format(shown.edit().format);
    }
    if (shown.o.ModeOffered(id)) {
      shown.edit().mode = shown.Mode(shown.edit().mode);
    }
    shown.StoreEnabled();
    if (shown.o.OutputOffered(id)) {
      shown.edit().output = shown.Output(shown.edit().output);
    }
    // The notification comes after the selection has moved, so s.before already holds the new one.
    // With a wrong pair the page must put the list back to the old symbology; its other controls
    // have been stored all the same.
    model_.current = shown.Wrong() ? id : Control(s.before, kSymbologyList).selection;
    CheckRefresh(s, model_.current);
  }

  // The enable bit follows at once; the spins keep their numbers within the new range.
  void EnableClicked(const Step& s, const Shown& shown) {
    shown.StoreEnabled();
    // Packed at once because the range depends on it: ticking a second box can take away the lower
    // length that holds for a symbology read alone.
    model_.PackEnables();
    ExpectQuiet(s);
    const auto [low, high] = shown.o.Range(shown.id, model_.record.enabledSymbologies);
    const ui::WindowState after = rt_.Inspect(s.page);
    for (auto [spin, was] : {std::pair{kMinLengthSpin, SpinPosition(s.before, kMinLengthSpin)},
                             std::pair{kMaxLengthSpin, SpinPosition(s.before, kMaxLengthSpin)}}) {
      const ui::ControlState& c = Control(after, spin);
      EXPECT_EQ(c.low, low) << Where(s);
      EXPECT_EQ(c.high, high) << Where(s);
      // Clamps the number shown, not the stored one, so an unsaved change by the person carries
      // over as far as the new range allows.
      const int now = std::clamp(was, std::min(low, high), std::max(low, high));
      EXPECT_EQ(c.position, now) << Where(s) << " spin " << spin;
      // A length the person had not touched stays untouched.
      int& shown = spin == kMinLengthSpin ? model_.shownMin : model_.shownMax;
      // If 4 was shown untouched and the range now starts at 6, the spin and the note both become
      // 6 and the stored 4 survives. If the person had entered 5, the note stays 4, so the 6 now
      // shown counts as a change.
      shown = (was & 0xFF) == shown ? now : shown;
    }
  }

  // A wrong pair warns on every second scroll notification.
  void SpinChecked(const Step& s, const Shown& shown) {
    model_.restored = 0;
    // The first wrong pair warns and sets the toggle, the second passes silently and clears it,
    // the third warns again. A right pair in between leaves the toggle as it is.
    if (shown.Wrong() && model_.toggle == 0) {
      model_.toggle = 1;
      ExpectQuiet(s, {kLengthWarning});
      return;
    }
    if (shown.Wrong()) {
      model_.toggle = 0;
    }
    ExpectQuiet(s);
  }

  // Both spins over the symbology's range, at its stored lengths as far as the range allows;
  // the page notes what they show.
  void CheckSpins(const Step& s, int id) {
    // Uses the enable bits in the record, not the editing copies' flags, so an unpacked change
    // does not yet move the range.
    const auto [low, high] = offer().Range(id, model_.record.enabledSymbologies);
    const ui::WindowState after = rt_.Inspect(s.page);
    for (auto [spin, stored] : {std::pair{kMinLengthSpin, model_.edits[id].min},
                                std::pair{kMaxLengthSpin, model_.edits[id].max}}) {
      const ui::ControlState& c = Control(after, spin);
      EXPECT_EQ(c.low, low) << Where(s);
      EXPECT_EQ(c.high, high) << Where(s);
      // An out-of-range stored length is shown at the nearest end but is not changed by that. The
      // shown number goes into the model's note, against which StoreLengths later judges whether
      // the person changed it.
      const int shown = std::clamp<int>(stored, std::min(low, high), std::max(low, high));
      EXPECT_EQ(c.position, shown) << Where(s) << " spin " << spin;
      (spin == kMinLengthSpin ? model_.shownMin : model_.shownMax) = shown;
      EXPECT_EQ(after.controls[static_cast<size_t>(c.buddyIndex)].text,
                Ascii(std::to_string(c.position)))
          << Where(s);
    }
  }

  void CheckRefresh(const Step& s, int id) {
    const Offer o = offer();
    const Edit& e = model_.edits[id];
    const ui::WindowState after = rt_.Inspect(s.page);
    EXPECT_EQ(Control(after, kSymbologyList).selection, id) << Where(s);
    EXPECT_EQ(Control(after, kMinLengthField).visible, o.Lower(id) != 255) << Where(s);
    EXPECT_EQ(Control(after, kMaxLengthField).visible, o.Upper(id) != 255) << Where(s);
    EXPECT_EQ(Control(after, kCheckCharOutputBox).checked, e.output == 1) << Where(s);
    EXPECT_EQ(Control(after, kCheckCharOutputBox).visible, o.OutputOffered(id)) << Where(s);
    EXPECT_EQ(Control(after, kReadEnabledBox).checked, model_.checks[id] != 0) << Where(s);
    CheckSpins(s, id);
    const ui::ControlState& formats = Control(after, kOutputFormatList);
    EXPECT_EQ(formats.visible, o.FormatOffered(id)) << Where(s);
    const int formatCount = o.FormatOffered(id) ? o.FormatCount(id) : 0;
    EXPECT_EQ(static_cast<int>(formats.items.size()), formatCount) << Where(s);
    int position = -1;  // a code the driver does not list selects nothing
    for (int i = 0; i < formatCount; ++i) {
      // Going upwards and overwriting, the last of several equal codes wins: for {4, 2, 4} and a
      // stored 4 the selection is position 2.
      position = o.Row(id).outputFormats[i] == e.format ? i : position;
    }
    EXPECT_EQ(formats.selection, position) << Where(s);
    const ui::ControlState& modes = Control(after, kCheckCharModeList);
    EXPECT_EQ(modes.visible, o.ModeOffered(id)) << Where(s);
    EXPECT_EQ(static_cast<int>(modes.items.size()), o.ModeCount(id)) << Where(s);
    int mode = -1;  // nor does a mode missing from several the driver lists
    // Going downwards, the first of several equal modes wins instead: the same list and value
    // would give position 0.
    for (int i = o.ModeCount(id) - 1; i >= 0; --i) {
      mode = o.ModeCode(id, i) == e.mode ? i : mode;
    }
    mode = o.ModeCount(id) == 1 ? 0 : mode;  // a single one whatever is stored
    EXPECT_EQ(modes.selection, mode) << Where(s);
    static const char16_t* subtypes[] = {u"(RSS-14)", u"(RSS Limited)", u"(RSS Expanded)",
                                         u"(RSS-14 Stacked)", u"(RSS Expanded Stacked)"};
    // Symbologies 12 to 16 have one text each, found at id - 12; for the others the text has to be
    // empty.
    EXPECT_EQ(Control(after, kSubtypeText).text, id >= 12 ? subtypes[id - 12] : u"") << Where(s);
  }

  // ---- the four behaviour pages
  struct Row {
    // Points to one of the tables above, which last for the whole program, so copying a Row is
    // harmless.
    const Choices* choices;
    bool shown;
    int listed;
    int bound;  // -1: direct
  };
  std::vector<Row> Rows(int index) const {
    const AvailableValueLists& l = fake_.lists;
    switch (index) {
      case kOperation: {
        // Serves as both the item count and the number of positions searched. It may pass the
        // table's three values, and Choices::At gives 0 for the positions beyond.
        const int levels = CountBefore<int32_t>(l.decodeLevel, -1);
        return {{&readMode, AnyBut<uint8_t>(l.readMode, 0xFF), 2, -1},
                {&swingAngle, AnyBut<int32_t>(l.swingAngleMode, -1), 4, -1},
                {&laserFocus, AnyBut<int32_t>(l.laserFocus, -1), 2, -1},
                {&destination, AnyBut<uint8_t>(l.outputDestination, 0xFF), 3, 3},
                {&suffix, AnyBut<uint8_t>(l.suffixCode, 0xFF), 5, -1},
                {&decodeLevel, AnyBut<int32_t>(l.decodeLevel, -1), levels, levels},
                {&readMethod, AnyBut<uint8_t>(l.readMethod, 0xFF), 2, -1},
                {&filter, AnyBut<int32_t>(l.filterMode, -1), 4, -1}};
      }
      case kOperation2: {
        // The list has as many items as the driver gives modes, but all five known values are
        // searched; CheckDisplay then drops a match that lies past the last item.
        const int modes = CountBefore<uint8_t>(l.gainMode, 0xFF);
        return {{&gain, modes >= 1, modes, 5},
                {&learning, AnyBut<int32_t>(l.decoderLearning, -1), 2, 2}};
      }
      case kNotice:
        return {{&led, AnyBut<uint8_t>(l.led, 0xFF), 3, -1},
                {&buzzer, AnyBut<uint8_t>(l.buzzer, 0xFF), 2, -1},
                {&vibrator, l.vibrator[0] != -1 && l.vibrator[1] != -1, 2, -1}};
      default:
        return {};
    }
  }

  void Behaviour(const Step& s) {
    const std::vector<Row> rows = Rows(s.index);
    const auto readBack = [&] {
      // Hidden lists are read back as well. A list left empty has no selection, so its field keeps
      // the stored value.
      for (const Row& row : rows) {
        row.choices->ReadBack(model_.record, s.before);
      }
      if (s.index == kOperation) {
        // A box still showing the stored value keeps it.
        for (const NumberBox& n : numberBoxes) {
          const std::u16string& text = Control(s.before, n.box).text;
          // Without this test a look at the page could change a value: a stored 123456789 is shown
          // in full, but reading back its first seven characters would give 1234567.
          if (text != NumberText(model_.record.*n.field)) {
            model_.record.*n.field = static_cast<uint32_t>(BoxNumber(text));
          }
        }
      }
      if (s.index == kKeys) {
        // Built anew from the boxes, hidden ones included, as their ticks still show the stored
        // bits. Bits without a box are lost on purpose.
        model_.record.triggerKeys = 0;
        for (const KeyBox& k : keyBoxes) {
          model_.record.triggerKeys |= Control(s.before, k.id).checked ? k.bit : 0;
        }
      }
    };
    if (s.message == ui::WM_INITDIALOG || s.code == ui::PSN_SETACTIVE) {
      model_.restored = 0;
      ExpectQuiet(s);
      CheckDisplay(s, rows);
    } else if (s.code == ui::PSN_KILLACTIVE) {
      model_.restored = 0;
      // These pages have no editing copies: leaving one writes straight to the record, with no
      // check of the values.
      readBack();
      ExpectQuiet(s);
    } else if (s.code == ui::PSN_APPLY) {
      Hooks hooks;
      hooks.readBack = readBack;
      ApplyStep(s, hooks);
    } else {
      ExpectQuiet(s);
    }
  }

  void CheckDisplay(const Step& s, const std::vector<Row>& rows) {
    const ui::WindowState after = rt_.Inspect(s.page);
    const AllOptions& r = model_.record;
    // Counts visible lists only, since they close up. If the second of three is hidden, the first
    // stands at y 6 and the third at y 18; hidden ones are expected at -1, -1.
    int slot = 0;
    for (const Row& row : rows) {
      const ui::ControlState& list = Control(after, row.choices->id);
      const uint32_t value = row.choices->Get(r);
      int position = -1;
      if (row.bound < 0) {
        // Here the stored value is itself the position, and one at or past the number of items
        // selects nothing.
        position = value < static_cast<uint32_t>(list.items.size()) ? static_cast<int>(value) : -1;
      } else {
        position = -1;  // no match selects nothing
        // Runs downwards so that the lowest match wins. With five decode levels listed, positions
        // 0, 3 and 4 all stand for 0, and a stored 0 has to select position 0.
        for (int k = row.bound - 1; k >= 0; --k) {
          const uint32_t v = row.choices->At(k);
          position = (row.choices->byte != nullptr ? (v & 0xFF) == (value & 0xFF) : v == value)
                         ? k
                         : position;
        }
        // A gain of 128 belongs to position 4; if the driver lists only three modes there is no
        // such item and nothing is selected.
        position = position < static_cast<int>(list.items.size()) ? position : -1;
      }
      // Scanner operation 2 shows no values at creation; its activation follows at once.
      if (s.index != kOperation2 || s.message != ui::WM_INITDIALOG) {
        EXPECT_EQ(list.selection, position)
            << Where(s) << " list " << list.id << " value " << value;
      }
      EXPECT_EQ(list.visible, row.shown) << Where(s) << " list " << list.id;
      if (s.message == ui::WM_INITDIALOG) {
        // Checked at creation only. The notification page fills its lists even when they are
        // hidden; the other pages leave a hidden list empty.
        const int filled = s.index == kNotice ? static_cast<int>(row.choices->values.size())
                           : row.shown        ? row.listed
                                              : 0;
        EXPECT_EQ(static_cast<int>(list.items.size()), filled) << Where(s) << " list " << list.id;
      }
      if (s.index == kOperation) {
        const ui::Point at{list.rect.x, list.rect.y};
        const ui::Point slotAt = row.shown ? ui::Point{6, 6 + 12 * slot++} : ui::Point{-1, -1};
        EXPECT_EQ(at, slotAt) << Where(s) << " list " << list.id;
      }
    }
    if (s.index == kOperation) {
      for (const NumberBox& n : numberBoxes) {
        EXPECT_EQ(Control(after, n.box).text, NumberText(r.*n.field)) << Where(s);
        if (s.code == ui::PSN_SETACTIVE) {
          // One value in either slot is enough to show the box, its arrows and its caption.
          const bool offered = AnyBut<int32_t>(fake_.lists.*n.pair, -1);
          for (int id : {n.box, n.arrows, n.caption}) {
            EXPECT_EQ(Control(after, id).visible, offered) << Where(s) << " control " << id;
          }
        }
      }
    }
    if (s.index == kOperation2 && s.message == ui::WM_INITDIALOG) {
      EXPECT_EQ(Control(after, kNothingToSetText).visible, !rows[0].shown && !rows[1].shown)
          << Where(s);
    }
    if (s.index == kKeys) {
      for (const KeyBox& k : keyBoxes) {
        EXPECT_EQ(Control(after, k.id).checked, (r.triggerKeys & k.bit) != 0) << Where(s);
        EXPECT_EQ(Control(after, k.id).visible, (fake_.available.triggerKeys & k.bit) != 0)
            << Where(s);
      }
    }
  }

  // ---- Others
  void Others(const Step& s) {
    const std::u16string failed = u"設定が失敗しました";
    if (s.code == ui::PSN_SETACTIVE) {
      ExpectQuiet(s);
      EXPECT_EQ(Control(rt_.Inspect(s.page), kCalibrationButton).visible,
                fake_.lists.swingAngleMode[1] != -1)
          << Where(s);
    } else if (s.code == ui::PSN_APPLY) {
      std::vector<std::u16string> boxes;
      // This page has nothing of its own to save. On apply it still puts the save question if
      // nobody has yet, and its answer holds for the other pages.
      model_.restored = 0;
      if (model_.saveState == 255) {
        boxes.push_back(u"ini ファイルを保存しますか？");
        model_.saveState = s.boxes < boxes_.size() && boxes_[s.boxes].answer == ui::IDYES ? 1 : 0;
      }
      ExpectQuiet(s, boxes);
      EXPECT_EQ(s.result, ui::PSNRET_NOERROR) << Where(s);
    } else if (s.message == ui::WM_COMMAND && ui::LowWord(s.w) == kRestoreDefaultsButton &&
               ui::HighWord(s.w) == ui::BN_CLICKED) {
      RestoreDefaults(s);
    } else if (s.message == ui::WM_COMMAND && ui::LowWord(s.w) == kDriverLogButton &&
               ui::HighWord(s.w) == ui::BN_CLICKED) {
      // All three calls are expected even when opening or saving fails, so the scanner is closed
      // in any case. The box goes by the result of the middle call alone.
      const std::vector<std::string> ops = {"SKVOpen", "SKVSaveLogFile", "SKVClose"};
      EXPECT_EQ(NewCalls(s), ops) << Where(s);
      const bool ok = NewCalls(s) == ops && fake_.calls()[s.calls + 1].result == 0;
      EXPECT_EQ(NewBoxes(s), std::vector<std::u16string>{ok ? u"ログ情報取得しました"
                                                            : u"ログ情報取得に失敗しました"})
          << Where(s);
    } else if (s.message == ui::WM_COMMAND && ui::LowWord(s.w) == kCalibrationButton) {
      // The calibration dialog ran: the scanning keys are back and the scanner is closed.
      ++figures_.calibrations;
      // Whatever way the dialog ended and whatever the driver answered, the scanning key must be
      // back at its first value.
      EXPECT_EQ(fake_.scanningKey, initialKey_) << Where(s);
      EXPECT_FALSE(fake_.open) << Where(s);
      const std::vector<std::string> ops = NewCalls(s);
      EXPECT_LE(std::count(ops.begin(), ops.end(), "SKVSaveCalibration"), 1) << Where(s);
      // The number and order of the calls depend on the random keys and results, so just their
      // names are checked.
      const std::vector<std::string> allowed = {"SKVGetScanningKey", "SKVSetScanningKey", "SKVOpen",
                                                "SKVSaveCalibration", "SKVClose"};
      for (const std::string& op : NewCalls(s)) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), op), allowed.end()) << Where(s) << op;
      }
    } else {
      ExpectQuiet(s);
    }
  }

  void RestoreDefaults(const Step& s) {
    size_t at = s.calls;
    // Guards the two indexed reads below; without it a missing call would read past the end of the
    // list.
    ASSERT_GE(fake_.calls().size(), at + 2) << Where(s);
    const test_support::DriverCall& load = fake_.calls()[at++];
    const test_support::DriverCall& mode = fake_.calls()[at++];
    EXPECT_EQ(load.op, "SKVLoadConfigFileEx") << Where(s);
    EXPECT_EQ(mode.op, "SKVGetDecodeLearningMode") << Where(s);
    // The mode is asked for even after a failed load, and taken over then too, so this comes
    // before the test of the load's result.
    if (mode.result == 0 || mode.result == kNoLearning) {
      model_.learningMode = fake_.decodeLearningMode;
    }
    if (load.result != 0) {
      EXPECT_EQ(at, fake_.calls().size()) << Where(s);
      EXPECT_EQ(NewBoxes(s), std::vector<std::u16string>{u"設定が失敗しました"}) << Where(s);
      return;
    }
    ++figures_.restores;
    model_.record = fake_.defaults;
    model_.Unpack();
    // Must be replaced before ExpectSave: the defaults bring their own unused bytes, and compared
    // with the old baseline every one of them would count as changed.
    baseline_ = fake_.defaults;
    const bool saved = ExpectSave(s, at);
    // Set even if the save failed, so the pages' next apply step writes nothing either way.
    model_.restored = 1;
    EXPECT_EQ(at, fake_.calls().size()) << Where(s);
    EXPECT_EQ(NewBoxes(s), std::vector<std::u16string>{saved ? u"デフォルト設定に戻しました"
                                                             : u"設定が失敗しました"})
        << Where(s);
  }

  // ---- Version
  void Version(const Step& s) {
    if (s.message != ui::WM_INITDIALOG) {
      return ExpectQuiet(s);
    }
    EXPECT_EQ(NewCalls(s), std::vector<std::string>{"SKVGetScannerInfo"}) << Where(s);
    // The last call is the one just checked, as this page makes a single one.
    const bool answered = fake_.calls().back().result == 0;
    const auto text = [&](const char16_t* slot) {
      // Stops at the NUL or after 128 units, as a full slot has no NUL and reading on would run
      // into the next field.
      return std::u16string(slot, std::find(slot, slot + 128, u'\0'));
    };
    const ui::WindowState after = rt_.Inspect(s.page);
    // After a failed query the texts from the dialog itself must stay, spelled exactly as here.
    EXPECT_EQ(Control(after, kDriverVersionText).text,
              answered ? text(fake_.scannerInfo.driverVersion) : u"Laser Scannerer Driver")
        << Where(s);
    EXPECT_EQ(Control(after, kFirmwareVersionText).text,
              answered ? text(fake_.scannerInfo.firmwareVersion) : u"Farmware")
        << Where(s);
  }

  // After every event: the record, the editing copies and the shared flags as the model says.
  void CheckState(const Step& s) {
    // A comparison of raw bytes is valid as the record has no padding; it takes in the unused
    // bytes too.
    EXPECT_EQ(std::memcmp(&settings_.options, &model_.record, sizeof(AllOptions)), 0)
        << Where(s) << ": the record differs from the model at byte "
        << FirstDiff(settings_.options, model_.record);
    for (int j = 0; j < kSymbologies; ++j) {
      const settings::SymbologyEdit& e = settings_.edits[j];
      EXPECT_EQ((Edit{e.enabled, e.minLength, e.maxLength, e.outputFormat, e.checkCharMode,
                      e.checkCharOutput}),
                model_.edits[j])
          << Where(s) << " edit " << j;
      EXPECT_EQ(settings_.enableChecks[j], model_.checks[j]) << Where(s) << " check " << j;
    }
    EXPECT_EQ(static_cast<int32_t>(apply_.saveState), model_.saveState) << Where(s);
    EXPECT_EQ(apply_.defaultsJustRestored, model_.restored) << Where(s);
    EXPECT_EQ(settings_.decodeLearningMode, model_.learningMode) << Where(s);
    // The rights to save are compared only once one of the two symbology pages exists, as before
    // that no page has set them.
    if (created_[kCodeOptions] || created_[kReadCodes]) {
      EXPECT_EQ(symbology_.readCodesSavesOnApply, model_.readCodesToken) << Where(s);
      EXPECT_EQ(symbology_.codeOptionsSavesOnApply, model_.codeOptionsToken) << Where(s);
    }
    if (created_[kCodeOptions]) {
      EXPECT_EQ(symbology_.currentSymbology, model_.current) << Where(s);
      EXPECT_EQ(symbology_.lengthWarningToggle, model_.toggle) << Where(s);
    }
  }

  // The driver holds the last record saved and the last one applied.
  void CheckEnd() {
    // Skipped when no save of the file succeeded; the last good one must then still be what the
    // driver holds.
    if (savedFile_) {
      ASSERT_TRUE(fake_.settingsFile.has_value()) << "seed " << seed_;
      EXPECT_EQ(std::memcmp(&*fake_.settingsFile, &*savedFile_, sizeof(AllOptions)), 0)
          << "seed " << seed_;
    }
    if (applied_) {
      EXPECT_EQ(std::memcmp(&fake_.running, &*applied_, sizeof(AllOptions)), 0) << "seed " << seed_;
    }
    // Checked again for the session as a whole, even if no calibration dialog was opened.
    EXPECT_EQ(fake_.scanningKey, initialKey_) << "seed " << seed_;
    EXPECT_FALSE(fake_.open) << "seed " << seed_;
  }

  const uint32_t seed_;
  Rng rng_;
  Figures& figures_;
  // Fixed for the session's life: it rules out edits, a No and a restore, which is what lets
  // CheckVisited compare with the loaded record.
  const bool visit_;
  FakeDriver fake_;
  settings::Settings settings_;
  settings::Capabilities capabilities_{};
  pages::ApplyState apply_;
  pages::SymbologyPagesState symbology_;
  pages::TitleBuffer title_;
  ui::Runtime rt_{resources::SkvsetModule()};
  // A folder of its own for each session, so that no scanning-key record is carried from one to
  // the next.
  test_support::TempFolder recordFolder_{"skv-records"};
  kernel::RecordFolder records_{recordFolder_.path()};
  // Built from the members above, and members are made in the order they are declared, so this has
  // to stay below them.
  pages::Session session_{rt_,           resources::SkvsetModule(),
                          fake_,         settings_,
                          capabilities_, apply_,
                          symbology_,    title_,
                          records_};

  Model model_;
  // The record as loaded or last restored. It is kept apart from the model so that a mistake in
  // the model cannot hide a changed byte.
  AllOptions baseline_{};
  std::optional<AllOptions> savedFile_;
  std::optional<AllOptions> applied_;
  uint32_t initialKey_ = 0;
  std::array<bool, app::kPageCount> created_{};
  std::vector<Box> boxes_;
  int budget_ = 0;
  int waits_ = 0;
  int finishes_ = 0;
  int mends_ = 0;
  int depth_ = 0;
};

// Sessions of kind `kind` as the environment chooses them, stopping at the first that fails.
void RunSessions(RandomSession::Kind kind) {
  // The two numbers default to 1 and 2000, so an ordinary run covers the same seeds, 1 to 2000,
  // each time.
  const uint32_t first = EnvNumber("SKV_SESSION_SEED", 1);
  const uint32_t count = EnvNumber("SKV_SESSION_COUNT", 2000);
  Figures figures;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t seed = first + i;
    // A new object per seed, so nothing passes from one session to the next but the figures, and a
    // session can be repeated alone.
    RandomSession(seed, figures, kind).Run();
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "session with seed " << seed
                    << " failed; repeat it with SKV_SESSION_SEED=" << seed
                    << " SKV_SESSION_COUNT=1";
      return;
    }
  }
  // One session may rightly save nothing; a run of many that saved nothing checked nothing.
  if (count >= 100) {
    EXPECT_GT(figures.saves, 0) << count << " sessions saved no record to check";
  }
  std::printf(
      "%u random sessions from seed %u: %ld page events, %ld saves checked, %ld sheets "
      "closed by OK, %ld defaults restored, %ld calibration dialogs\npages created:",
      count, first, figures.events, figures.saves, figures.confirmations, figures.restores,
      figures.calibrations);
  // In tab order, one number per page: the sessions in which that page was created.
  for (long n : figures.created) {
    std::printf(" %ld", n);
  }
  std::printf("\n");
}

// Here the model decides what each record must be, and the driver may refuse saves, the restore
// and the dialogs.
TEST(RandomSessions, EveryPageStoresWhatItShowedAndNothingElseChanges) {
  RunSessions(RandomSession::Kind::Editing);
}

// Here the loaded record itself is the measure, which also catches a page that alters a value
// merely by showing it, even if the model made the same mistake.
TEST(RandomSessions, AVisitSavesTheLoadedRecord) { RunSessions(RandomSession::Kind::Visit); }

}  // namespace
