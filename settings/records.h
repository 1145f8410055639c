#pragma once
// The records the system exchanges with the scanner driver, laid out exactly as the driver
// expects them in memory (little-endian, no padding but the unused bytes named below).

#include <cstddef>
#include <cstdint>

namespace settings {

inline constexpr int kSymbologyCount = 17;  // SymbologyId 0..16
inline constexpr int kEntryCount = 32;      // entries in the record; 17..31 are never touched
// Entry 31 of what the scanner can do carries the single-symbology lengths, so no symbology has it.
static_assert(kSymbologyCount < kEntryCount);

struct SymbologySettings {
  uint8_t unused;  // never read or written
  uint8_t minLength;
  uint8_t maxLength;
  uint8_t outputFormat;
  uint8_t checkCharMode;
  uint8_t checkCharOutput;
};
static_assert(sizeof(SymbologySettings) == 6);

struct AllOptions {
  uint32_t enabledSymbologies;  // bit j: SymbologyId j is read; bits 17..31 never change
  SymbologySettings symbologies[kEntryCount];
  uint8_t readMode;
  uint8_t gainMode;
  uint8_t buzzer;
  uint8_t led;
  uint8_t outputDestination;
  uint8_t suffixCode;
  uint8_t readMethod;
  uint8_t unused203;
  uint32_t verifyCount;
  uint32_t readCount;
  uint32_t readTimeout;
  uint32_t filterMode;
  uint32_t filterStartTime;
  uint32_t decoderLearning;
  uint32_t vibrator;
  uint32_t triggerKeys;
  uint32_t swingAngleMode;
  uint32_t laserFocus;
  uint32_t unused244;
  uint32_t decodeLevel;
};
static_assert(sizeof(AllOptions) == 252);
static_assert(offsetof(AllOptions, enabledSymbologies) == 0);
static_assert(offsetof(AllOptions, symbologies) == 4);
static_assert(offsetof(AllOptions, readMode) == 196);
static_assert(offsetof(AllOptions, gainMode) == 197);
static_assert(offsetof(AllOptions, buzzer) == 198);
static_assert(offsetof(AllOptions, led) == 199);
static_assert(offsetof(AllOptions, outputDestination) == 200);
static_assert(offsetof(AllOptions, suffixCode) == 201);
static_assert(offsetof(AllOptions, readMethod) == 202);
static_assert(offsetof(AllOptions, unused203) == 203);
static_assert(offsetof(AllOptions, verifyCount) == 204);
static_assert(offsetof(AllOptions, readCount) == 208);
static_assert(offsetof(AllOptions, readTimeout) == 212);
static_assert(offsetof(AllOptions, filterMode) == 216);
static_assert(offsetof(AllOptions, filterStartTime) == 220);
static_assert(offsetof(AllOptions, decoderLearning) == 224);
static_assert(offsetof(AllOptions, vibrator) == 228);
static_assert(offsetof(AllOptions, triggerKeys) == 232);
static_assert(offsetof(AllOptions, swingAngleMode) == 236);
static_assert(offsetof(AllOptions, laserFocus) == 240);
static_assert(offsetof(AllOptions, unused244) == 244);
static_assert(offsetof(AllOptions, decodeLevel) == 248);

// What the scanner can do has the shape of the settings record; bytes 190, 192 and 194 (entry
// 31, bytes 0, 2 and 4) carry the single-symbology lower lengths of ITF, NW-7 and Code39.
using AvailableOptions = AllOptions;

inline constexpr int kValueListSlots = 24;

struct SymbologyValueLists {
  uint8_t outputFormats[kValueListSlots];  // 0xFF ends a list; a full list has no end mark
  uint8_t checkCharModes[kValueListSlots];
  uint8_t checkCharOutputs[kValueListSlots];
};
static_assert(sizeof(SymbologyValueLists) == 72);

// Byte lists end at the first 0xFF, 32-bit lists at the first -1.
struct AvailableValueLists {
  SymbologyValueLists symbologies[kEntryCount];
  uint8_t readMode[8];
  uint8_t gainMode[8];
  uint8_t buzzer[8];
  uint8_t led[8];
  uint8_t outputDestination[8];
  uint8_t suffixCode[8];
  uint8_t readMethod[8];
  uint8_t unused938[8];
  int32_t verifyCount[2];
  int32_t readCount[2];
  int32_t readTimeout[2];
  int32_t filterMode[8];
  int32_t filterStartTime[2];
  int32_t decoderLearning[8];
  int32_t vibrator[8];
  uint8_t unused9C0[32];
  int32_t swingAngleMode[8];
  int32_t laserFocus[8];
  uint8_t unusedA20[32];
  int32_t decodeLevel[8];
  uint8_t reserved[0x100];  // reserved by the caller, never interpreted
};
static_assert(sizeof(AvailableValueLists) == 0xB60);
static_assert(offsetof(AvailableValueLists, readMode) == 0x900);
static_assert(offsetof(AvailableValueLists, gainMode) == 0x908);
static_assert(offsetof(AvailableValueLists, buzzer) == 0x910);
static_assert(offsetof(AvailableValueLists, led) == 0x918);
static_assert(offsetof(AvailableValueLists, outputDestination) == 0x920);
static_assert(offsetof(AvailableValueLists, suffixCode) == 0x928);
static_assert(offsetof(AvailableValueLists, readMethod) == 0x930);
static_assert(offsetof(AvailableValueLists, verifyCount) == 0x940);
static_assert(offsetof(AvailableValueLists, readCount) == 0x948);
static_assert(offsetof(AvailableValueLists, readTimeout) == 0x950);
static_assert(offsetof(AvailableValueLists, filterMode) == 0x958);
static_assert(offsetof(AvailableValueLists, filterStartTime) == 0x978);
static_assert(offsetof(AvailableValueLists, decoderLearning) == 0x980);
static_assert(offsetof(AvailableValueLists, vibrator) == 0x9A0);
static_assert(offsetof(AvailableValueLists, swingAngleMode) == 0x9E0);
static_assert(offsetof(AvailableValueLists, laserFocus) == 0xA00);
static_assert(offsetof(AvailableValueLists, decodeLevel) == 0xA40);

struct ScannerInfo {
  char16_t driverVersion[128];    // up to its first NUL, or the whole slot
  char16_t firmwareVersion[128];  // the same
  uint8_t unused[256];
};
static_assert(sizeof(ScannerInfo) == 768);
static_assert(offsetof(ScannerInfo, firmwareVersion) == 256);

}  // namespace settings
