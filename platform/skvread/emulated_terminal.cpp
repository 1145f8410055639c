#include "platform/skvread/emulated_terminal.h"

#include <algorithm>
#include <cstdio>

#include "platform/skvread/files.h"
#include "platform/skvread/record_ini.h"
#include "platform/text/utf.h"

namespace skvread {

namespace {

struct LengthLimits {
  uint8_t low;
  uint8_t high;
};

struct CodeList {
  std::array<uint8_t, 15> codes;
  uint8_t count;
};

// What the built-in terminal reads of a symbology: its length limits, the output formats it
// offers (the tool names each of them) and the default lengths, within the limits (WPC's also
// within those of WPC Addon).
struct BuiltInSymbology {
  LengthLimits lengths;
  CodeList outputFormats;
  LengthLimits defaultLengths;
};

constexpr BuiltInSymbology builtInSymbologies[] = {
    {{2, 52}, {{0, 1, 2, 3}, 4}, {2, 52}},
    {{2, 63}, {{0, 1}, 2}, {2, 63}},
    {{10, 18}, {{0, 1}, 2}, {10, 18}},
    {{8, 13}, {{0, 1, 14}, 3}, {10, 13}},
    {{9, 12}, {{0, 1}, 2}, {9, 12}},
    {{7, 7}, {{0, 1, 2}, 3}, {7, 7}},
    {{2, 67}, {{}, 0}, {2, 67}},
    {{4, 94}, {{}, 0}, {4, 94}},
    {{1, 70}, {{}, 0}, {1, 70}},
    {{1, 98}, {{0, 4, 8, 32, 16, 20, 24, 48, 2, 6, 10, 34, 64, 128, 192}, 15}, {1, 98}},
    {{1, 57}, {{}, 0}, {1, 57}},
    {{1, 65}, {{}, 0}, {1, 65}},
    {{14, 14}, {{0, 1}, 2}, {14, 14}},
    {{14, 14}, {{0, 1}, 2}, {14, 14}},
    {{1, 74}, {{}, 0}, {1, 74}},
    {{14, 14}, {{0, 1}, 2}, {14, 14}},
    {{1, 74}, {{}, 0}, {1, 74}},
};
static_assert(std::size(builtInSymbologies) <= kSymbologyCount);

// A symbology the built-in terminal has no figures for offers neither lengths nor output
// formats, as the entries after the symbologies do.
constexpr BuiltInSymbology kWithoutFigures{{0xFF, 0xFF}, {{}, 0}, {0, 0}};

constexpr const BuiltInSymbology& BuiltInSymbologyOf(int entry) {
  return entry < static_cast<int>(std::size(builtInSymbologies)) ? builtInSymbologies[entry]
                                                                 : kWithoutFigures;
}

constexpr bool DefaultLengthsFit() {
  for (const BuiltInSymbology& s : builtInSymbologies) {
    if (s.defaultLengths.low < s.lengths.low || s.defaultLengths.low > s.defaultLengths.high ||
        s.defaultLengths.high > s.lengths.high) {
      return false;
    }
  }
  return true;
}
static_assert(DefaultLengthsFit());

constexpr int kMsi = 10;
constexpr int kIata = 11;

constexpr CodeList CheckCharModesOf(int symbology) {
  if (symbology == kMsi) {
    return {{0, 1, 2, 3}, 4};
  }
  if (symbology == kIata) {
    return {{0, 1, 2, 3, 4}, 5};
  }
  return {{0, 1}, 2};
}

struct ValueListDefault {
  std::string_view name;
  std::array<int32_t, 8> values;
  uint8_t count;
};

// The values the scanner offers for each of its settings.
constexpr std::array<ValueListDefault, valueLists.size()> builtInValues = {{
    {"readMode", {0, 1}, 2},
    {"gainMode", {0, 1, 2, 3, 128}, 5},
    {"buzzer", {0, 1}, 2},
    {"led", {0, 1, 2}, 3},
    {"outputDestination", {0, 3, 4}, 3},
    {"suffixCode", {0, 1, 2, 3, 4}, 5},
    {"readMethod", {0, 1}, 2},
    {"verifyCount", {0, 9}, 2},
    {"readCount", {1, 9}, 2},
    {"readTimeout", {1, 9}, 2},
    {"filterMode", {0, 1, 2, 3}, 4},
    {"filterStartTime", {1, 8}, 2},
    {"decoderLearning", {0, 1}, 2},
    {"vibrator", {0, 1}, 2},
    {"swingAngleMode", {0, 1, 2, 3}, 4},
    {"laserFocus", {0, 1}, 2},
    {"decodeLevel", {0, 1, 256}, 3},
}};

constexpr bool BuiltInValuesMatchTheLists() {
  for (size_t i = 0; i < valueLists.size(); ++i) {
    if (builtInValues[i].name != valueLists[i].name ||
        builtInValues[i].count > valueLists[i].slots) {
      return false;
    }
    for (int k = 0; k < builtInValues[i].count; ++k) {
      if (valueLists[i].slotWidth == 1 &&
          (builtInValues[i].values[k] < 0 || builtInValues[i].values[k] >= 0xFF)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(BuiltInValuesMatchTheLists());

struct DefaultValue {
  std::string_view name;
  uint32_t value;
};

// The scanner settings of the built-in defaults.
constexpr std::array<DefaultValue, optionFields.size()> builtInDefaultValues = {{
    {"enabledSymbologies", (uint32_t{1} << kSymbologyCount) - 1},
    {"readMode", 0},
    {"gainMode", 0},
    {"buzzer", 1},
    {"led", 1},
    {"outputDestination", 4},
    {"suffixCode", 0},
    {"readMethod", 0},
    {"unused203", 0},
    {"verifyCount", 1},
    {"readCount", 1},
    {"readTimeout", 5},
    {"filterMode", 0},
    {"filterStartTime", 1},
    {"decoderLearning", 0},
    {"vibrator", 0},
    {"triggerKeys", 0x0003},
    {"swingAngleMode", 0},
    {"laserFocus", 0},
    {"unused244", 0},
    {"decodeLevel", 0},
}};

constexpr bool DefaultValuesNameEveryField() {
  for (size_t i = 0; i < optionFields.size(); ++i) {
    if (builtInDefaultValues[i].name != optionFields[i].name) {
      return false;
    }
  }
  return true;
}
static_assert(DefaultValuesNameEveryField());

constexpr uint32_t kBuiltInKeys = 0x01FB;

uint32_t ListSlot(const ListBytes& lists, int offset, int width, int slot) {
  return ReadLe(lists.data() + offset + width * slot, width);
}

bool SlotIsEmpty(uint32_t value, int width) {
  return width == 1 ? value == 0xFF : value == 0xFFFFFFFFu;
}

// The used values of a list, up to the first empty slot, as the settings tool reads them.
std::vector<uint32_t> ListValues(const ListBytes& lists, int offset, int width, int slots) {
  std::vector<uint32_t> values;
  for (int k = 0; k < slots; ++k) {
    const uint32_t v = ListSlot(lists, offset, width, k);
    if (SlotIsEmpty(v, width)) {
      break;
    }
    values.push_back(v);
  }
  return values;
}

std::string FormatList(const ListBytes& lists, int offset, int width, int slots) {
  int last = -1;
  for (int k = 0; k < slots; ++k) {
    if (!SlotIsEmpty(ListSlot(lists, offset, width, k), width)) {
      last = k;
    }
  }
  std::string out;
  for (int k = 0; k <= last; ++k) {
    const uint32_t v = ListSlot(lists, offset, width, k);
    if (k > 0) {
      out += ",";
    }
    out += width == 1 ? std::to_string(v) : std::to_string(static_cast<int32_t>(v));
  }
  return out;
}

// A list written slot by slot; slots not written are empty, as are 255 and -1.
bool ParseList(const IniEntry& e, int offset, int width, int slots, ListBytes* lists,
               const std::string& file, Problem* problem) {
  const std::vector<std::string_view> items = SplitList(e.value);
  if (static_cast<int>(items.size()) > slots) {
    *problem = Problem{file, e.line,
                       "list " + e.key + " has " + std::to_string(items.size()) +
                           " values, more than its " + std::to_string(slots) + " slots"};
    return false;
  }
  const int64_t min = width == 1 ? -1 : INT32_MIN;
  const int64_t max = width == 1 ? 0xFF : 0xFFFFFFFFLL;
  for (int k = 0; k < slots; ++k) {
    uint32_t v = width == 1 ? 0xFF : 0xFFFFFFFFu;
    if (k < static_cast<int>(items.size())) {
      int64_t n;
      if (!ParseNumber(items[k], min, max, &n)) {
        *problem = Problem{file, e.line, "bad number " + Quoted(items[k]) + " in list " + e.key};
        return false;
      }
      v = static_cast<uint32_t>(n);
      if (width == 1 && n == -1) {
        v = 0xFF;
      }
    }
    WriteLe(lists->data() + offset + width * k, width, v);
  }
  return true;
}

bool ParseByte(const IniEntry& e, uint8_t* out, const std::string& file, Problem* problem) {
  int64_t n;
  if (!ParseNumber(e.value, 0, 0xFF, &n)) {
    *problem = Problem{file, e.line, "bad number " + Quoted(e.value) + " for " + e.key};
    return false;
  }
  *out = static_cast<uint8_t>(n);
  return true;
}

bool ParseFault(const IniEntry& e, Fault* fault, const std::string& file, Problem* problem) {
  const auto bad = [&](const std::string& why) {
    *problem = Problem{file, e.line,
                       "bad forced result " + Quoted(e.value) + " for " + e.key + ": " + why};
    return false;
  };
  std::vector<std::string_view> words;
  std::string_view rest = e.value;
  while (!(rest = Trim(rest)).empty()) {
    const size_t space = rest.find_first_of(" \t");
    words.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space);
  }
  if (words.empty()) {
    return bad("no result");
  }
  int64_t result;
  if (!ParseNumber(words[0], INT32_MIN, 0xFFFFFFFFLL, &result)) {
    return bad("the result is not a 32-bit number");
  }
  if (result == 0) {
    return bad("a forced result must not be 0");
  }
  Fault f;
  f.result = static_cast<int32_t>(static_cast<uint32_t>(result));
  bool seenTimes = false;
  bool seenAfter = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string_view w = words[i];
    int64_t n;
    if (w.size() > 1 && w[0] == 'x' && !seenTimes && w.substr(1, 1) != "-" &&
        ParseNumber(w.substr(1), 1, 1000000, &n)) {
      f.times = n;
      seenTimes = true;
    } else if (w.substr(0, 5) == "after" && !seenAfter && w.substr(5, 1) != "-" &&
               ParseNumber(w.substr(5), 0, 1000000, &n)) {
      f.after = n;
      seenAfter = true;
    } else {
      return bad("expected xN or afterN, found " + Quoted(w));
    }
  }
  *fault = f;
  return true;
}

bool ParseText(const IniEntry& e, std::string* out, const std::string& file, Problem* problem) {
  // ScannerInfo's texts end at their first NUL: one inside would cut the text short unseen.
  if (e.value.find('\0') != std::string::npos) {
    *problem = Problem{file, e.line, e.key + " holds a NUL byte"};
    return false;
  }
  const std::optional<std::u16string> units = text::FromUtf8(e.value);
  if (!units || units->size() > static_cast<size_t>(kTextUnits)) {
    *problem = Problem{file, e.line,
                       e.key + " is longer than " + std::to_string(kTextUnits) + " characters"};
    return false;
  }
  *out = e.value;
  return true;
}

Problem UnknownKey(const std::string& file, const IniEntry& e, const IniSection& s) {
  return Problem{file, e.line, "unknown key " + Quoted(e.key) + " in " + SectionName(s.name)};
}

bool ParseSymbologySection(const IniSection& s, int entry, Terminal* t, const std::string& file,
                           Problem* problem) {
  for (const IniEntry& e : s.entries) {
    if (e.key == "lengths") {
      if (entry == kEntryCount - 1) {
        *problem =
            Problem{file, e.line, "entry 31 has no lengths: its bytes carry the [single] lengths"};
        return false;
      }
      const std::vector<std::string_view> items = SplitList(e.value);
      int64_t low = 0xFF;  // an empty value: neither length can be set
      int64_t high = 0xFF;
      if (!items.empty() && (items.size() != 2 || !ParseNumber(items[0], 0, 0xFF, &low) ||
                             !ParseNumber(items[1], 0, 0xFF, &high))) {
        *problem = Problem{file, e.line, "lengths must be LOW,HIGH, two numbers 0..255, or empty"};
        return false;
      }
      t->available[EntryBase(entry) + 1] = static_cast<uint8_t>(low);
      t->available[EntryBase(entry) + 2] = static_cast<uint8_t>(high);
      continue;
    }
    const ListSpec* listSpec = nullptr;
    for (const ListSpec& l : symbologyLists) {
      if (l.name == e.key) {
        listSpec = &l;
      }
    }
    if (listSpec == nullptr) {
      *problem = UnknownKey(file, e, s);
      return false;
    }
    if (!ParseList(e, kSymbologyListsSize * entry + listSpec->offset, 1, listSpec->slots, &t->lists,
                   file, problem)) {
      return false;
    }
  }
  return true;
}

// One key of a section other than a symbology's; false with the problem.
using EntryParser = bool (*)(const IniEntry& e, const IniSection& s, Terminal* t,
                             const std::string& file, Problem* problem);

bool ParseInfoEntry(const IniEntry& e, const IniSection& s, Terminal* t, const std::string& file,
                    Problem* problem) {
  if (e.key == "driverVersion") {
    return ParseText(e, &t->driverVersion, file, problem);
  }
  if (e.key == "firmwareVersion") {
    return ParseText(e, &t->firmwareVersion, file, problem);
  }
  *problem = UnknownKey(file, e, s);
  return false;
}

bool ParseKeysEntry(const IniEntry& e, const IniSection& s, Terminal* t, const std::string& file,
                    Problem* problem) {
  if (e.key != "available") {
    *problem = UnknownKey(file, e, s);
    return false;
  }
  int64_t n;
  if (!ParseNumber(e.value, 0, 0xFFFFFFFFLL, &n)) {
    *problem = Problem{file, e.line, "bad number " + Quoted(e.value) + " for available"};
    return false;
  }
  WriteLe(t->available.data() + FindOptionField("triggerKeys")->offset, 4,
          static_cast<uint32_t>(n));
  return true;
}

bool ParseSingleEntry(const IniEntry& e, const IniSection& s, Terminal* t, const std::string& file,
                      Problem* problem) {
  struct Single {
    std::string_view key;
    int byte;
  };
  static constexpr Single singles[] = {
      {"code39", kSingleCode39Byte}, {"nw7", kSingleNw7Byte}, {"itf", kSingleItfByte}};
  for (const Single& single : singles) {
    if (e.key == single.key) {
      return ParseByte(e, &t->available[single.byte], file, problem);
    }
  }
  *problem = UnknownKey(file, e, s);
  return false;
}

bool ParseValuesEntry(const IniEntry& e, const IniSection& s, Terminal* t, const std::string& file,
                      Problem* problem) {
  for (const ListSpec& l : valueLists) {
    if (l.name == e.key) {
      return ParseList(e, l.offset, l.slotWidth, l.slots, &t->lists, file, problem);
    }
  }
  *problem = UnknownKey(file, e, s);
  return false;
}

bool ParseDefaultsEntry(const IniEntry& e, const IniSection& s, Terminal* t,
                        const std::string& file, Problem* problem) {
  if (e.key != "file") {
    *problem = UnknownKey(file, e, s);
    return false;
  }
  t->defaultsFile = e.value;
  t->defaultsFileLine = e.line;
  return true;
}

bool ParseCalibrationEntry(const IniEntry& e, const IniSection& s, Terminal* t,
                           const std::string& file, Problem* problem) {
  if (e.key != "milliseconds") {
    *problem = UnknownKey(file, e, s);
    return false;
  }
  int64_t n;
  if (!ParseNumber(e.value, 0, 600000, &n)) {
    *problem =
        Problem{file, e.line, "bad number " + Quoted(e.value) + " for milliseconds (0..600000)"};
    return false;
  }
  t->calibrationMilliseconds = static_cast<int>(n);
  return true;
}

bool ParseFaultsEntry(const IniEntry& e, const IniSection&, Terminal* t, const std::string& file,
                      Problem* problem) {
  if (std::find(operationNames.begin(), operationNames.end(), e.key) == operationNames.end()) {
    *problem = Problem{file, e.line, "unknown operation " + Quoted(e.key) + " in [faults]"};
    return false;
  }
  Fault f;
  if (!ParseFault(e, &f, file, problem)) {
    return false;
  }
  t->faults[e.key] = f;
  return true;
}

struct SectionParser {
  std::string_view name;
  EntryParser parse;
};
constexpr SectionParser sectionParsers[] = {
    {"info", ParseInfoEntry},         {"keys", ParseKeysEntry},
    {"single", ParseSingleEntry},     {"values", ParseValuesEntry},
    {"defaults", ParseDefaultsEntry}, {"calibration", ParseCalibrationEntry},
    {"faults", ParseFaultsEntry},
};

bool ParseSection(const IniSection& s, Terminal* t, const std::string& file, Problem* problem) {
  const int entry = SymbologySectionEntry(s.name);
  if (entry >= 0) {
    return ParseSymbologySection(s, entry, t, file, problem);
  }
  for (const SectionParser& section : sectionParsers) {
    if (section.name == s.name) {
      return std::all_of(s.entries.begin(), s.entries.end(),
                         [&](const IniEntry& e) { return section.parse(e, s, t, file, problem); });
    }
  }
  *problem = Problem{file, s.line, "unknown section " + SectionName(s.name)};
  return false;
}

std::string Line(std::string_view key, const std::string& value) {
  return std::string(key) + (value.empty() ? " =\n" : " = " + value + "\n");
}

std::string FaultText(const Fault& f) {
  std::string out = std::to_string(f.result);
  if (f.times > 0) {
    out += " x" + std::to_string(f.times);
  }
  if (f.after > 0) {
    out += " after" + std::to_string(f.after);
  }
  return out;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         std::none_of(name.begin(), name.end(), files::IsReservedInName);
}

Terminal BuiltInTerminal() {
  Terminal t;
  t.driverVersion = "SKVRead simulated driver 1.4.0";
  t.firmwareVersion = "Laser engine firmware LE-2.07";
  for (int e = 0; e < kEntryCount; ++e) {
    const LengthLimits lengths = BuiltInSymbologyOf(e).lengths;
    t.available[EntryBase(e) + 1] = lengths.low;
    t.available[EntryBase(e) + 2] = lengths.high;
  }
  t.available[kSingleCode39Byte] = 1;
  t.available[kSingleNw7Byte] = 1;
  t.available[kSingleItfByte] = 2;
  WriteLe(t.available.data() + FindOptionField("triggerKeys")->offset, 4, kBuiltInKeys);

  t.lists.fill(0xFF);
  for (int s = 0; s < kSymbologyCount; ++s) {
    uint8_t* base = t.lists.data() + kSymbologyListsSize * s;
    const CodeList& formats = BuiltInSymbologyOf(s).outputFormats;
    for (int k = 0; k < formats.count; ++k) {
      base[symbologyLists[0].offset + k] = formats.codes[k];
    }
    const CodeList modes = CheckCharModesOf(s);
    for (int k = 0; k < modes.count; ++k) {
      base[symbologyLists[1].offset + k] = modes.codes[k];
    }
    base[symbologyLists[2].offset] = 0;
    base[symbologyLists[2].offset + 1] = 1;
  }
  for (size_t i = 0; i < valueLists.size(); ++i) {
    const ListSpec& l = valueLists[i];
    for (int k = 0; k < builtInValues[i].count; ++k) {
      WriteLe(t.lists.data() + l.offset + l.slotWidth * k, l.slotWidth,
              static_cast<uint32_t>(builtInValues[i].values[k]));
    }
  }
  return t;
}

RecordBytes BuiltInDefaults() {
  RecordBytes r{};
  for (size_t i = 0; i < optionFields.size(); ++i) {
    WriteLe(r.data() + optionFields[i].offset, optionFields[i].width,
            builtInDefaultValues[i].value);
  }
  for (int s = 0; s < kSymbologyCount; ++s) {
    const BuiltInSymbology& figures = BuiltInSymbologyOf(s);
    uint8_t* entry = r.data() + EntryBase(s);
    entry[1] = figures.defaultLengths.low;
    entry[2] = figures.defaultLengths.high;
    entry[3] = figures.outputFormats.codes[0];
    entry[4] = CheckCharModesOf(s).codes[0];
    entry[5] = 0;
  }
  return r;
}

bool ParseTerminal(std::string_view text, const std::string& file, Terminal* terminal,
                   Problem* problem) {
  const std::optional<IniFile> ini = ParseIni(text, file, problem);
  if (!ini) {
    return false;
  }
  Terminal t = BuiltInTerminal();
  for (const IniSection& s : ini->sections) {
    if (!ParseSection(s, &t, file, problem)) {
      return false;
    }
  }
  *terminal = std::move(t);
  return true;
}

std::string FormatTerminal(const Terminal& t) {
  std::string out;
  out += "[info]\n";
  out += Line("driverVersion", t.driverVersion);
  out += Line("firmwareVersion", t.firmwareVersion);
  char keys[16];
  std::snprintf(keys, sizeof keys, "0x%04X",
                ReadLe(t.available.data() + FindOptionField("triggerKeys")->offset, 4));
  out += "\n[keys]\navailable = " + std::string(keys) + "\n";
  for (int e = 0; e < kEntryCount; ++e) {
    out += "\n[symbology." + std::to_string(e) + "]\n";
    if (e != kEntryCount - 1) {
      out += "lengths = " + std::to_string(t.available[EntryBase(e) + 1]) + "," +
             std::to_string(t.available[EntryBase(e) + 2]) + "\n";
    }
    for (const ListSpec& l : symbologyLists) {
      out += Line(l.name, FormatList(t.lists, kSymbologyListsSize * e + l.offset, 1, l.slots));
    }
  }
  out += "\n[single]\n";
  out += "code39 = " + std::to_string(t.available[kSingleCode39Byte]) + "\n";
  out += "nw7 = " + std::to_string(t.available[kSingleNw7Byte]) + "\n";
  out += "itf = " + std::to_string(t.available[kSingleItfByte]) + "\n";
  out += "\n[values]\n";
  for (const ListSpec& l : valueLists) {
    out += Line(l.name, FormatList(t.lists, l.offset, l.slotWidth, l.slots));
  }
  out += "\n[defaults]\n" + Line("file", t.defaultsFile);
  out += "\n[calibration]\nmilliseconds = " + std::to_string(t.calibrationMilliseconds) + "\n";
  out += "\n[faults]\n";
  for (const auto& [op, f] : t.faults) {
    out += op + " = " + FaultText(f) + "\n";
  }
  return out;
}

std::vector<std::string> RecordProblems(const RecordBytes& record, const Terminal& t) {
  std::vector<std::string> problems;
  for (int s = 0; s < kSymbologyCount; ++s) {
    // The terminal's own limits: the least it reads the symbology at (alone, where its single
    // lower length is set) and the most.
    const uint8_t low = t.available[EntryBase(s) + 1];
    const uint8_t high = t.available[EntryBase(s) + 2];
    const uint8_t single = s == 0   ? t.available[kSingleCode39Byte]
                           : s == 1 ? t.available[kSingleNw7Byte]
                           : s == 7 ? t.available[kSingleItfByte]
                                    : 0;
    const uint8_t lower = single != 0 && single < low ? single : low;
    const uint8_t* entry = record.data() + EntryBase(s);
    const std::string where = "[symbology." + std::to_string(s) + "] ";
    for (int k = 1; k <= 2; ++k) {
      const std::string name(entryFields[k].name);
      if (low != 0xFF && entry[k] < lower) {
        problems.push_back(where + name + " " + std::to_string(entry[k]) + " is below " +
                           std::to_string(lower));
      }
      if (high != 0xFF && entry[k] > high) {
        problems.push_back(where + name + " " + std::to_string(entry[k]) + " is above " +
                           std::to_string(high));
      }
    }
    if (low != 0xFF && high != 0xFF && entry[1] > entry[2]) {
      problems.push_back(where + "minLength is above maxLength");
    }
    for (int k = 0; k < 2; ++k) {
      const ListSpec& l = symbologyLists[k];
      const std::vector<uint32_t> offered =
          ListValues(t.lists, kSymbologyListsSize * s + l.offset, 1, l.slots);
      const uint8_t value = entry[3 + k];
      bool found = offered.empty();
      for (uint32_t v : offered) {
        found = found || v == value;
      }
      if (!found) {
        problems.push_back(where + std::string(entryFields[3 + k].name) + " " +
                           std::to_string(value) + " is not offered");
      }
    }
    if (entry[5] > 1) {
      problems.push_back(where + "checkCharOutput " + std::to_string(entry[5]) + " is not 0 or 1");
    }
  }
  for (const ListSpec& l : valueLists) {
    const Field* f = FindOptionField(l.name);
    const uint32_t value = ReadLe(record.data() + f->offset, f->width);
    const std::vector<uint32_t> offered = ListValues(t.lists, l.offset, l.slotWidth, l.slots);
    if (offered.empty()) {
      continue;
    }
    bool ok = false;
    if (l.slots == 2) {
      // A two-slot list is the range of a count or a time.
      const auto lo = static_cast<int32_t>(offered.front());
      const auto hi = static_cast<int32_t>(offered.back());
      ok = static_cast<int64_t>(value) >= lo && static_cast<int64_t>(value) <= hi;
    } else {
      for (uint32_t v : offered) {
        ok = ok || v == value;
      }
    }
    if (!ok) {
      problems.push_back("[options] " + std::string(l.name) + " " + std::to_string(value) +
                         " is not offered");
    }
  }
  const uint32_t keys = ReadLe(record.data() + FindOptionField("triggerKeys")->offset, 4);
  const uint32_t available = ReadLe(t.available.data() + FindOptionField("triggerKeys")->offset, 4);
  if ((keys & ~available) != 0) {
    problems.push_back("[options] triggerKeys has keys the terminal does not have");
  }
  return problems;
}

}  // namespace skvread
