#pragma once
// Where every field of the driver's records lies. The library works on the raw bytes; these
// tables drive both the byte access and the ini schemas, so a field missing here would be
// missing from the files too (the static_asserts check the tables cover every byte).

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/skvread/skvread.h"

namespace skvread {

inline constexpr int kEntryOffset = 4;  // symbology entries start here
inline constexpr int kEntrySize = 6;
inline constexpr int kEntryCount = 32;
inline constexpr int kSymbologyCount = SKV_SYMBOLOGY_COUNT;
// Entry 31 of the answer to SKVGetAvailableOptions carries the single-symbology lengths.
static_assert(kSymbologyCount < kEntryCount);

struct Field {
  std::string_view name;
  uint16_t offset;
  uint8_t width;  // 1 or 4 bytes
  bool hex;       // written as 0x... in the files
};

inline constexpr std::array<Field, 21> optionFields = {{
    {"enabledSymbologies", 0, 4, true},
    {"readMode", 196, 1, false},
    {"gainMode", 197, 1, false},
    {"buzzer", 198, 1, false},
    {"led", 199, 1, false},
    {"outputDestination", 200, 1, false},
    {"suffixCode", 201, 1, false},
    {"readMethod", 202, 1, false},
    {"unused203", 203, 1, false},
    {"verifyCount", 204, 4, false},
    {"readCount", 208, 4, false},
    {"readTimeout", 212, 4, false},
    {"filterMode", 216, 4, false},
    {"filterStartTime", 220, 4, false},
    {"decoderLearning", 224, 4, false},
    {"vibrator", 228, 4, false},
    {"triggerKeys", 232, 4, true},
    {"swingAngleMode", 236, 4, false},
    {"laserFocus", 240, 4, false},
    {"unused244", 244, 4, false},
    {"decodeLevel", 248, 4, false},
}};

// Offsets within one symbology entry.
inline constexpr std::array<Field, 6> entryFields = {{
    {"unused", 0, 1, false},
    {"minLength", 1, 1, false},
    {"maxLength", 2, 1, false},
    {"outputFormat", 3, 1, false},
    {"checkCharMode", 4, 1, false},
    {"checkCharOutput", 5, 1, false},
}};

constexpr int EntryBase(int entry) { return kEntryOffset + kEntrySize * entry; }

// True when the option fields and the 32 entries cover every byte of the record exactly once.
constexpr bool RecordTablesCoverEveryByte() {
  std::array<int, SKV_ALL_OPTIONS_SIZE> uses{};
  for (const Field& f : optionFields) {
    for (int i = 0; i < f.width; ++i) {
      if (f.offset + i >= SKV_ALL_OPTIONS_SIZE) {
        return false;
      }
      ++uses[f.offset + i];
    }
  }
  for (int e = 0; e < kEntryCount; ++e) {
    for (const Field& f : entryFields) {
      const int at = EntryBase(e) + f.offset;
      if (f.width != 1 || at >= SKV_ALL_OPTIONS_SIZE) {
        return false;
      }
      ++uses[at];
    }
  }
  for (int n : uses) {
    if (n != 1) {
      return false;
    }
  }
  return true;
}
static_assert(RecordTablesCoverEveryByte());
static_assert(EntryBase(kEntryCount) == 196);

// The answer to SKVGetScannerInfo: two slots of UTF-16 text, then bytes nobody reads. A text
// ends at its first NUL; one as long as its slot fills it and ends with it, as the firmware's
// slot follows at once and leaves no room for a NUL.
inline constexpr int kTextUnits = 128;  // each slot's units, and the longest text
inline constexpr int kDriverVersionOffset = 0;
inline constexpr int kFirmwareVersionOffset = 256;
static_assert(kDriverVersionOffset + 2 * kTextUnits == kFirmwareVersionOffset,
              "the longest driver text reaches the firmware's slot and no further");
static_assert(kFirmwareVersionOffset + 2 * kTextUnits <= SKV_SCANNER_INFO_SIZE,
              "the longest firmware text stays within the answer");

// The value lists of the answer to SKVGetAvailableOptions.
inline constexpr int kSymbologyListsSize = 72;
inline constexpr int kListSlots = 24;  // slots of each symbology list

struct ListSpec {
  std::string_view name;
  uint16_t offset;
  uint8_t slotWidth;  // 1: 0xFF is empty; 4: -1 is empty
  uint8_t slots;
};

// Within one symbology's 72 bytes.
inline constexpr std::array<ListSpec, 3> symbologyLists = {{
    {"outputFormats", 0, 1, kListSlots},
    {"checkCharModes", 24, 1, kListSlots},
    {"checkCharOutputs", 48, 1, kListSlots},
}};

// The scanner-setting lists, named after the record field they belong to.
inline constexpr std::array<ListSpec, 17> valueLists = {{
    {"readMode", 0x900, 1, 8},
    {"gainMode", 0x908, 1, 8},
    {"buzzer", 0x910, 1, 8},
    {"led", 0x918, 1, 8},
    {"outputDestination", 0x920, 1, 8},
    {"suffixCode", 0x928, 1, 8},
    {"readMethod", 0x930, 1, 8},
    {"verifyCount", 0x940, 4, 2},
    {"readCount", 0x948, 4, 2},
    {"readTimeout", 0x950, 4, 2},
    {"filterMode", 0x958, 4, 8},
    {"filterStartTime", 0x978, 4, 2},
    {"decoderLearning", 0x980, 4, 8},
    {"vibrator", 0x9A0, 4, 8},
    {"swingAngleMode", 0x9E0, 4, 8},
    {"laserFocus", 0xA00, 4, 8},
    {"decodeLevel", 0xA40, 4, 8},
}};

// The part of the value lists the driver fills; the caller's reserve beyond it is left alone.
inline constexpr int kFilledListsSize = 0xA60;
static_assert(kFilledListsSize <= SKV_AVAILABLE_VALUE_LISTS_SIZE);
static_assert(kSymbologyListsSize * kEntryCount == valueLists[0].offset);

constexpr bool ValueListsFitAndDoNotOverlap() {
  std::array<int, kFilledListsSize> uses{};
  for (const ListSpec& l : valueLists) {
    for (int i = 0; i < l.slotWidth * l.slots; ++i) {
      if (l.offset + i >= kFilledListsSize) {
        return false;
      }
      ++uses[l.offset + i];
    }
  }
  for (int e = 0; e < kEntryCount; ++e) {
    for (const ListSpec& l : symbologyLists) {
      for (int i = 0; i < l.slots; ++i) {
        ++uses[kSymbologyListsSize * e + l.offset + i];
      }
    }
  }
  for (int n : uses) {
    if (n > 1) {
      return false;
    }
  }
  return true;
}
static_assert(ValueListsFitAndDoNotOverlap());
// Each byte-field list sits at 0x900 + 8 k for the field at record offset 196 + k.
static_assert(valueLists[6].offset == 0x900 + 8 * (optionFields[7].offset - 196));

using RecordBytes = std::array<uint8_t, SKV_ALL_OPTIONS_SIZE>;
using ListBytes = std::array<uint8_t, kFilledListsSize>;

// Little-endian access of 1- or 4-byte fields.
constexpr uint32_t ReadLe(const uint8_t* at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) {
    v = (v << 8) | at[i];
  }
  return v;
}
constexpr void WriteLe(uint8_t* at, int width, uint32_t v) {
  for (int i = 0; i < width; ++i) {
    at[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

constexpr const Field* FindOptionField(std::string_view name) {
  for (const Field& f : optionFields) {
    if (f.name == name) {
      return &f;
    }
  }
  return nullptr;
}

}  // namespace skvread
