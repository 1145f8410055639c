#pragma once
// The fixed knowledge about the symbologies: one row each, holding its name, its Read codes box,
// its subtype, its output-format and check-character labels, where the driver gives its length
// limits and the initial limits that discovery replaces at start. The tables the rest of the
// system indexes by SymbologyId are derived from the rows.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/choice_table.h"
#include "settings/records.h"

namespace settings {

inline constexpr int kOutputFormatSlots = 15;  // at most 15 output formats per symbology
inline constexpr int kCode128 = 9;
inline constexpr int kMsi = 10;
inline constexpr int kIata = 11;

template <typename T>
using PerSymbology = std::array<T, kSymbologyCount>;
using OutputFormatRow = std::array<int32_t, kOutputFormatSlots>;
using OutputFormatLabelRow = std::array<std::u16string_view, kOutputFormatSlots>;

// An output format's label and the code it stands for.
struct OutputFormat {
  std::u16string_view label;
  int32_t code;
};

// How the driver's output-format codes find their labels.
enum class FormatLabels : uint8_t {
  BySlot,  // the label in the same slot as the code's position in the driver's list
  ByCode,  // the label whose code is the driver's code
};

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

// Output formats by slot, shared by the rows that offer the same ones.
inline constexpr OutputFormat startStopFormats[] = {
    {u"Start/Stopｺｰﾄﾞ有り", 0},
    {u"Start/Stopｺｰﾄﾞ無し", 1},
    {u"FullASCII,Start/Stopｺｰﾄﾞ有り", 2},
    {u"FullASCII,Start/Stopｺｰﾄﾞ無し", 3},
};
inline constexpr OutputFormat wpcFormats[] = {
    {u"通常出力", 0},
    {u"UPC-A 先頭の0出力なし", 1},
    {u"EAN/JAN/UPC-A GTINﾌｫｰﾏｯﾄ出力", 14},
};
inline constexpr OutputFormat upcEFormats[] = {
    {u"通常出力", 0},
    {u"先頭の0出力なし", 1},
    {u"UPC-E GTINﾌｫｰﾏｯﾄ出力", 2},
};
// The codes are bit fields: 0x02 leaves the C128 part out, 0x0C selects the E128 form, 0x10 and
// 0x20 make the C128 and E128 parts binary, 0x40 and 0x80 are FNC2 and FNC4.
inline constexpr OutputFormat code128Formats[] = {
    {u"C128 ASCII + E128 ASCII", 0},
    {u"C128 ASCII + E128 ｺｰﾄﾞID", 4},
    {u"C128 ASCII + E128 GS出力", 8},
    {u"C128 ASCII + E128 ﾊﾞｲﾅﾘ", 32},
    {u"C128 ﾊﾞｲﾅﾘ + E128 ASCII", 16},
    {u"C128 ﾊﾞｲﾅﾘ + E128 ｺｰﾄﾞID", 20},
    {u"C128 ﾊﾞｲﾅﾘ + E128 GS出力", 24},
    {u"C128 ﾊﾞｲﾅﾘ + E128 ﾊﾞｲﾅﾘ", 48},
    {u"E128 ASCII", 2},
    {u"E128 ｺｰﾄﾞID", 6},
    {u"E128 GS出力", 10},
    {u"E128 ﾊﾞｲﾅﾘ", 34},
    {u"C128 FNC2 + E128 FNC2", 64},
    {u"C128 FNC4 + E128 FNC4", 128},
    {u"C128 FNC2,4 + E128 FNC2,4", 192},
};
inline constexpr OutputFormat dataBarFormats[] = {
    {u"標準出力", 0},
    {u"ｱﾌﾟﾘｹｰｼｮﾝ識別子出力なし", 1},
};

struct SymbologyRow {
  std::u16string_view name = {};  // in the Code options list; at most 31 units
  // Its Read codes box where that is not the name; a line feed splits two lines.
  std::u16string_view readCodesLabel = {};
  std::u16string_view subtype = {};  // shown as "(%s)" under the Code options list; or empty
  std::span<const OutputFormat> outputFormats = {};  // labels by slot, at most 15
  FormatLabels formatLabels = FormatLabels::BySlot;
  const ChoiceTable* checkCharModeLabels = &checkCharLabels;
  int lengthSource = 0;  // the entry of the driver's answer that holds its length limits
  // The byte of the answer (in entry 31) with its lower length while it is the only one read;
  // 0: no such rule.
  int singleLengthByte = 0;
  // The length limits until discovery puts the driver's figures in their place.
  int32_t lengthLower = 0;
  int32_t lengthUpper = 0;
  int32_t singleLengthLower = 0;
};

// In SymbologyId order, which is the driver's order and the bit number in enabledSymbologies.
inline constexpr SymbologyRow symbologies[] = {
    {.name = u"Code39",
     .outputFormats = startStopFormats,
     .lengthSource = 0,
     .singleLengthByte = 194,
     .lengthLower = 2,
     .lengthUpper = 52,
     .singleLengthLower = 1},
    {.name = u"NW-7",
     .outputFormats = std::span(startStopFormats).first(2),
     .lengthSource = 1,
     .singleLengthByte = 192,
     .lengthLower = 2,
     .lengthUpper = 63,
     .singleLengthLower = 1},
    {.name = u"WPC Addon",
     .outputFormats = std::span(wpcFormats).first(2),
     .lengthSource = 2,
     .lengthLower = 10,
     .lengthUpper = 18},
    // WPC takes the limits the driver gives WPC Addon.
    {.name = u"WPC",
     .outputFormats = wpcFormats,
     .lengthSource = 2,
     .lengthLower = 8,
     .lengthUpper = 13},
    {.name = u"UPC-E Addon",
     .outputFormats = std::span(upcEFormats).first(2),
     .lengthSource = 4,
     .lengthLower = 9,
     .lengthUpper = 12},
    {.name = u"UPC-E",
     .outputFormats = upcEFormats,
     .lengthSource = 5,
     .lengthLower = 7,
     .lengthUpper = 7},
    {.name = u"IDF", .lengthSource = 6, .lengthLower = 2, .lengthUpper = 67},
    {.name = u"ITF",
     .lengthSource = 7,
     .singleLengthByte = 190,
     .lengthLower = 4,
     .lengthUpper = 94,
     .singleLengthLower = 2},
    {.name = u"Code93", .lengthSource = 8, .lengthLower = 1, .lengthUpper = 70},
    {.name = u"Code128",
     .readCodesLabel = u"Code128\nGS1-128",
     .outputFormats = code128Formats,
     .formatLabels = FormatLabels::ByCode,
     .lengthSource = 9,
     .lengthLower = 1,
     .lengthUpper = 98},
    {.name = u"MSI",
     .checkCharModeLabels = &msiCheckCharLabels,
     .lengthSource = 10,
     .lengthLower = 1,
     .lengthUpper = 57},
    {.name = u"IATA",
     .checkCharModeLabels = &iataCheckCharLabels,
     .lengthSource = 11,
     .lengthLower = 1,
     .lengthUpper = 65},
    {.name = u"GS1 DataBar Omnidirectional",
     .readCodesLabel = u"GS1 DataBar Omnidirectional\n(RSS-14)",
     .subtype = u"RSS-14",
     .outputFormats = dataBarFormats,
     .lengthSource = 12,
     .lengthLower = 14,
     .lengthUpper = 14},
    {.name = u"GS1 DataBar Limited",
     .readCodesLabel = u"GS1 DataBar Limited\n(RSS Limited)",
     .subtype = u"RSS Limited",
     .outputFormats = dataBarFormats,
     .lengthSource = 13,
     .lengthLower = 14,
     .lengthUpper = 14},
    {.name = u"GS1 DataBar Expanded",
     .readCodesLabel = u"GS1 DataBar Expanded\n(RSS Expanded)",
     .subtype = u"RSS Expanded",
     .lengthSource = 14,
     .lengthLower = 1,
     .lengthUpper = 74},
    // The stacked forms take the limits of their plain ones.
    {.name = u"GS1 DataBar Stacked",
     .readCodesLabel = u"GS1 DataBar Stacked\n(RSS-14 Stacked)",
     .subtype = u"RSS-14 Stacked",
     .outputFormats = dataBarFormats,
     .lengthSource = 12,
     .lengthLower = 14,
     .lengthUpper = 14},
    {.name = u"GS1 DataBar Exp Stacked",
     .readCodesLabel = u"GS1 DataBar Exp Stacked\n(RSS Expanded Stacked)",
     .subtype = u"RSS Expanded Stacked",
     .lengthSource = 14,
     .lengthLower = 1,
     .lengthUpper = 74},
};
static_assert(std::size(symbologies) == kSymbologyCount,
              "one row for every symbology of the settings record");

// The label of a symbology's Read codes box.
constexpr std::u16string_view ReadCodesLabel(const SymbologyRow& row) {
  return row.readCodesLabel.empty() ? row.name : row.readCodesLabel;
}

// The tables the pages and discovery index, each derived from the rows.
namespace derive {

template <typename T, typename F>
constexpr PerSymbology<T> Each(F f) {
  PerSymbology<T> table{};
  for (int id = 0; id < kSymbologyCount; ++id) {
    table[id] = f(symbologies[id]);
  }
  return table;
}

constexpr PerSymbology<int32_t> Identity() {
  PerSymbology<int32_t> order{};
  for (int n = 0; n < kSymbologyCount; ++n) {
    order[n] = n;
  }
  return order;
}

constexpr PerSymbology<uint32_t> Masks() {
  PerSymbology<uint32_t> masks{};
  for (int id = 0; id < kSymbologyCount; ++id) {
    masks[id] = uint32_t{1} << id;
  }
  return masks;
}

constexpr int SubtypeCount() {
  int n = 0;
  for (const SymbologyRow& row : symbologies) {
    n += row.subtype.empty() ? 0 : 1;
  }
  return n;
}

constexpr std::array<std::u16string_view, SubtypeCount()> Subtypes() {
  std::array<std::u16string_view, SubtypeCount()> names{};
  int n = 0;
  for (const SymbologyRow& row : symbologies) {
    if (!row.subtype.empty()) {
      names[n++] = row.subtype;
    }
  }
  return names;
}

constexpr OutputFormatLabelRow FormatLabelsOf(const SymbologyRow& row) {
  OutputFormatLabelRow labels{};
  for (size_t slot = 0; slot < row.outputFormats.size() && slot < labels.size(); ++slot) {
    labels[slot] = row.outputFormats[slot].label;
  }
  return labels;
}

constexpr OutputFormatRow FormatCodesOf(const SymbologyRow& row) {
  OutputFormatRow codes{};
  for (size_t slot = 0; slot < row.outputFormats.size() && slot < codes.size(); ++slot) {
    codes[slot] = row.outputFormats[slot].code;
  }
  return codes;
}

}  // namespace derive

inline constexpr PerSymbology<ChoiceLabel> symbologyNames =
    derive::Each<ChoiceLabel>([](const SymbologyRow& row) { return MakeChoiceLabel(row.name); });

// Bit `id` of enabledSymbologies.
inline constexpr PerSymbology<uint32_t> symbologyMasks = derive::Masks();

// The DataBar subtypes in SymbologyId order; a page finds a symbology's own in its row.
inline constexpr auto dataBarSubtypeNames = derive::Subtypes();

// List position -> SymbologyId.
inline constexpr PerSymbology<int32_t> symbologyDisplayOrder = derive::Identity();
// List position -> index of the SymbologyEdit that receives the value.
inline constexpr PerSymbology<int32_t> symbologyRecordIndex = derive::Identity();

// Replaced by the driver's figures at start; see Capabilities.
inline constexpr PerSymbology<int32_t> initialLengthLowerBound =
    derive::Each<int32_t>([](const SymbologyRow& row) { return row.lengthLower; });
inline constexpr PerSymbology<int32_t> initialLengthUpperBound =
    derive::Each<int32_t>([](const SymbologyRow& row) { return row.lengthUpper; });
inline constexpr PerSymbology<int32_t> initialSingleLengthLowerBound =
    derive::Each<int32_t>([](const SymbologyRow& row) { return row.singleLengthLower; });

// Labels by slot; an empty view is a null slot.
inline constexpr PerSymbology<OutputFormatLabelRow> outputFormatLabelCatalogue =
    derive::Each<OutputFormatLabelRow>(derive::FormatLabelsOf);

// The codes the labels above stand for, slot by slot; discovery overwrites the leading entries.
inline constexpr PerSymbology<OutputFormatRow> initialOutputFormatCodes =
    derive::Each<OutputFormatRow>(derive::FormatCodesOf);

// The label of output-format `code` of a symbology whose labels are found by code; empty when no
// label has that code.
std::u16string_view FormatLabelOfCode(const SymbologyRow& row, int32_t code);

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
