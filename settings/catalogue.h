#pragma once
// The fixed knowledge about the 17 symbologies: names, list orders, output-format and
// check-character labels, and the initial length limits that discovery replaces at start.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/choice_table.h"
#include "settings/records.h"

namespace settings {

inline constexpr int kOutputFormatSlots = 15;  // at most 15 output formats per symbology
inline constexpr int kCode128 = 9;
inline constexpr int kMsi = 10;
inline constexpr int kIata = 11;
inline constexpr int kFirstDataBar = 12;  // dataBarSubtypeNames[0] belongs to this id

template <typename T>
using PerSymbology = std::array<T, kSymbologyCount>;
using OutputFormatRow = std::array<int32_t, kOutputFormatSlots>;
using OutputFormatLabelRow = std::array<std::u16string_view, kOutputFormatSlots>;

inline constexpr PerSymbology<ChoiceLabel> symbologyNames = {
    MakeChoiceLabel(u"Code39"),
    MakeChoiceLabel(u"NW-7"),
    MakeChoiceLabel(u"WPC Addon"),
    MakeChoiceLabel(u"WPC"),
    MakeChoiceLabel(u"UPC-E Addon"),
    MakeChoiceLabel(u"UPC-E"),
    MakeChoiceLabel(u"IDF"),
    MakeChoiceLabel(u"ITF"),
    MakeChoiceLabel(u"Code93"),
    MakeChoiceLabel(u"Code128"),
    MakeChoiceLabel(u"MSI"),
    MakeChoiceLabel(u"IATA"),
    MakeChoiceLabel(u"GS1 DataBar Omnidirectional"),
    MakeChoiceLabel(u"GS1 DataBar Limited"),
    MakeChoiceLabel(u"GS1 DataBar Expanded"),
    MakeChoiceLabel(u"GS1 DataBar Stacked"),
    MakeChoiceLabel(u"GS1 DataBar Exp Stacked"),
};

inline constexpr PerSymbology<uint32_t> symbologyMasks = {
    0x00001, 0x00002, 0x00004, 0x00008, 0x00010, 0x00020, 0x00040, 0x00080, 0x00100,
    0x00200, 0x00400, 0x00800, 0x01000, 0x02000, 0x04000, 0x08000, 0x10000,
};

// Ids 12..16.
inline constexpr std::array<std::u16string_view, 5> dataBarSubtypeNames = {
    u"RSS-14", u"RSS Limited", u"RSS Expanded", u"RSS-14 Stacked", u"RSS Expanded Stacked",
};

// List position -> SymbologyId.
inline constexpr PerSymbology<int32_t> symbologyDisplayOrder = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                                9, 10, 11, 12, 13, 14, 15, 16};
// List position -> index of the SymbologyEdit that receives the value.
inline constexpr PerSymbology<int32_t> symbologyRecordIndex = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                               9, 10, 11, 12, 13, 14, 15, 16};

// Replaced by the driver's figures at start; see Capabilities.
inline constexpr PerSymbology<int32_t> initialLengthLowerBound = {2, 2, 10, 8,  9,  7, 2,  4, 1,
                                                                  1, 1, 1,  14, 14, 1, 14, 1};
inline constexpr PerSymbology<int32_t> initialLengthUpperBound = {
    52, 63, 18, 13, 12, 7, 67, 94, 70, 98, 57, 65, 14, 14, 74, 14, 74};
inline constexpr PerSymbology<int32_t> initialSingleLengthLowerBound = {1, 1, 0, 0, 0, 0, 0, 2, 0,
                                                                        0, 0, 0, 0, 0, 0, 0, 0};
// Code39, NW-7 and ITF, and only they, have a lower bound of their own while read alone.
static_assert([] {
  for (int id = 0; id < kSymbologyCount; ++id) {
    const bool hasRule = id == 0 || id == 1 || id == 7;
    if ((initialSingleLengthLowerBound[id] != 0) != hasRule) {
      return false;
    }
  }
  return true;
}());

// Labels by slot; an empty view is a null slot.
inline constexpr PerSymbology<OutputFormatLabelRow> outputFormatLabelCatalogue = {{
    {u"Start/Stopｺｰﾄﾞ有り", u"Start/Stopｺｰﾄﾞ無し", u"FullASCII,Start/Stopｺｰﾄﾞ有り",
     u"FullASCII,Start/Stopｺｰﾄﾞ無し"},
    {u"Start/Stopｺｰﾄﾞ有り", u"Start/Stopｺｰﾄﾞ無し"},
    {u"通常出力", u"UPC-A 先頭の0出力なし"},
    {u"通常出力", u"UPC-A 先頭の0出力なし", u"EAN/JAN/UPC-A GTINﾌｫｰﾏｯﾄ出力"},
    {u"通常出力", u"先頭の0出力なし"},
    {u"通常出力", u"先頭の0出力なし", u"UPC-E GTINﾌｫｰﾏｯﾄ出力"},
    {},
    {},
    {},
    {u"C128 ASCII + E128 ASCII", u"C128 ASCII + E128 ｺｰﾄﾞID", u"C128 ASCII + E128 GS出力",
     u"C128 ASCII + E128 ﾊﾞｲﾅﾘ", u"C128 ﾊﾞｲﾅﾘ + E128 ASCII", u"C128 ﾊﾞｲﾅﾘ + E128 ｺｰﾄﾞID",
     u"C128 ﾊﾞｲﾅﾘ + E128 GS出力", u"C128 ﾊﾞｲﾅﾘ + E128 ﾊﾞｲﾅﾘ", u"E128 ASCII", u"E128 ｺｰﾄﾞID",
     u"E128 GS出力", u"E128 ﾊﾞｲﾅﾘ", u"C128 FNC2 + E128 FNC2", u"C128 FNC4 + E128 FNC4",
     u"C128 FNC2,4 + E128 FNC2,4"},
    {},
    {},
    {u"標準出力", u"ｱﾌﾟﾘｹｰｼｮﾝ識別子出力なし"},
    {u"標準出力", u"ｱﾌﾟﾘｹｰｼｮﾝ識別子出力なし"},
    {},
    {u"標準出力", u"ｱﾌﾟﾘｹｰｼｮﾝ識別子出力なし"},
    {},
}};

// The codes the labels above stand for, slot by slot; discovery overwrites the leading entries.
inline constexpr PerSymbology<OutputFormatRow> initialOutputFormatCodes = {{
    {0, 1, 2, 3},
    {0, 1},
    {0, 1},
    {0, 1, 14},
    {0, 1},
    {0, 1, 2},
    {},
    {},
    {},
    {0, 4, 8, 32, 16, 20, 24, 48, 2, 6, 10, 34, 64, 128, 192},
    {},
    {},
    {0, 1},
    {0, 1},
    {},
    {0, 1},
    {},
}};

// Slot n names check-character mode code n.
inline constexpr ChoiceTable msiCheckCharLabels = MakeChoiceTable({
    {u"ﾁｪｯｸｷｬﾗｸﾀ無し", 0},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り1桁(mod10)", 1},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り2桁(mod11 mod10)", 2},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り2桁(mod10 mod10)", 3},
});
inline constexpr ChoiceTable iataCheckCharLabels = MakeChoiceTable({
    {u"ﾁｪｯｸｷｬﾗｸﾀ無し", 0},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り(最終ｺｰﾄﾞ以外対象)", 1},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り(ｸｰﾎﾟﾝNo＋ﾃﾞｰﾀ計算)", 2},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り(ﾃﾞｰﾀのみ計算)", 3},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り1桁(mod10)", 4},
});
inline constexpr ChoiceTable checkCharLabels = MakeChoiceTable({
    {u"ﾁｪｯｸｷｬﾗｸﾀ無し", 0},
    {u"ﾁｪｯｸｷｬﾗｸﾀ有り", 1},
});

// The Code128 label of an output-format code; empty when no label has that code.
std::u16string_view code128FormatLabel(int32_t code);

// The check-character label table of a symbology.
const ChoiceTable& checkCharLabelTable(int id);

// `value` in decimal digits, as a code without a label and a number box show it.
std::u16string DecimalText(int32_t value);

// The label of check-character mode `code` of symbology `id`. A code without a label (its slot
// empty or beyond the table) is shown as its decimal number, so entries stay apart.
std::u16string CheckCharModeLabel(int id, int32_t code);

}  // namespace settings
