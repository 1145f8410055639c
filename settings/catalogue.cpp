#include "settings/catalogue.h"

#include <string>

namespace settings {
namespace {

constexpr bool IsPermutation(const PerSymbology<int32_t>& order) {
  PerSymbology<bool> seen{};
  for (int32_t id : order) {
    // The range test must come first, as it guards the index into seen. With as many entries as
    // ids, no repeats also means no id is missing.
    if (id < 0 || id >= kSymbologyCount || seen[id]) {
      return false;
    }
    seen[id] = true;
  }
  return true;
}
static_assert(IsPermutation(symbologyDisplayOrder));
static_assert(IsPermutation(symbologyRecordIndex));

constexpr bool LengthsFitAByte() {
  for (const SymbologyRow& row : symbologies) {
    for (int32_t v : {row.lengthLower, row.lengthUpper, row.singleLengthLower}) {
      if (v < 0 || v > 255) {
        return false;
      }
    }
    if (row.lengthLower > row.lengthUpper) {
      return false;
    }
  }
  return true;
}
static_assert(LengthsFitAByte());

// A symbology takes its limits from an entry that is its own source, so one look-up finds them.
constexpr bool LengthSourcesAreSymbologies() {
  for (const SymbologyRow& row : symbologies) {
    if (row.lengthSource < 0 || row.lengthSource >= kSymbologyCount ||
        symbologies[row.lengthSource].lengthSource != row.lengthSource) {
      return false;
    }
  }
  return true;
}
static_assert(LengthSourcesAreSymbologies());

// Labels fill a row from slot 0 without gaps, so a label's slot is its position in the list.
constexpr bool FormatLabelsFit() {
  for (const SymbologyRow& row : symbologies) {
    if (row.outputFormats.size() > kOutputFormatSlots) {
      return false;
    }
    for (const OutputFormat& format : row.outputFormats) {
      if (format.label.empty() || format.label.size() > kLabelUnits - 1) {
        return false;
      }
    }
  }
  return true;
}
static_assert(FormatLabelsFit());

// A label found by its code must be the only one with that code.
constexpr bool CodesOfLabelsByCodeAreDistinct() {
  for (const SymbologyRow& row : symbologies) {
    if (row.formatLabels != FormatLabels::ByCode) {
      continue;
    }
    for (size_t a = 0; a < row.outputFormats.size(); ++a) {
      for (size_t b = a + 1; b < row.outputFormats.size(); ++b) {
        if (row.outputFormats[a].code == row.outputFormats[b].code) {
          return false;
        }
      }
    }
  }
  return true;
}
static_assert(CodesOfLabelsByCodeAreDistinct());
static_assert(symbologies[kCode128].formatLabels == FormatLabels::ByCode);

// A Read codes box shows the name, on a second line the subtype in brackets or another name.
constexpr bool BoxLabelsBeginWithTheName() {
  for (const SymbologyRow& row : symbologies) {
    const std::u16string_view label = ReadCodesLabel(row);
    if (label == row.name) {
      continue;
    }
    if (label.substr(0, row.name.size()) != row.name || label.size() < row.name.size() + 2 ||
        label[row.name.size()] != u'\n') {
      return false;
    }
    const std::u16string_view second = label.substr(row.name.size() + 1);
    if (!row.subtype.empty() &&
        (second.size() != row.subtype.size() + 2 || second[0] != u'(' ||
         second.substr(1, row.subtype.size()) != row.subtype || second.back() != u')')) {
      return false;
    }
  }
  return true;
}
static_assert(BoxLabelsBeginWithTheName());

// A name is zero-filled after its text, as the driver's label slots are.
constexpr bool NamesAreZeroFilled() {
  for (const ChoiceLabel& name : symbologyNames) {
    for (std::size_t i = name.view().size(); i < name.text.size(); ++i) {
      if (name.text[i] != u'\0') {
        return false;
      }
    }
  }
  return true;
}
static_assert(NamesAreZeroFilled());
static_assert(symbologyNames[12].view() == u"GS1 DataBar Omnidirectional");
static_assert(symbologyNames[16].view() == u"GS1 DataBar Exp Stacked");

// The five DataBar symbologies 12..16 have a subtype, in their order.
static_assert(dataBarSubtypeNames.size() == 5);
static_assert(dataBarSubtypeNames[0] == symbologies[12].subtype);
static_assert(dataBarSubtypeNames[4] == u"RSS Expanded Stacked");

// Code39, NW-7 and ITF, and only they, have a lower bound of their own while read alone: a byte
// of the driver's answer and an initial bound.
constexpr bool SingleLengthRulesAreCode39Nw7AndItf() {
  for (int id = 0; id < kSymbologyCount; ++id) {
    const SymbologyRow& row = symbologies[id];
    if (row.singleLengthByte != (id == 0   ? 194
                                 : id == 1 ? 192
                                 : id == 7 ? 190
                                           : 0) ||
        (row.singleLengthLower != 0) != (row.singleLengthByte != 0)) {
      return false;
    }
  }
  return true;
}
static_assert(SingleLengthRulesAreCode39Nw7AndItf());

// WPC's slot 2 carries code 14 and its GTIN label.
static_assert(initialOutputFormatCodes[3][2] == 14);
static_assert(outputFormatLabelCatalogue[3][2] == u"EAN/JAN/UPC-A GTINﾌｫｰﾏｯﾄ出力");

static_assert(checkCharLabels.labels[3].empty());
static_assert(msiCheckCharLabels.values[3] == 3 && msiCheckCharLabels.values[4] == 0);

}  // namespace

std::u16string_view FormatLabelOfCode(const SymbologyRow& row, int32_t code) {
  for (const OutputFormat& format : row.outputFormats) {
    if (format.code == code) {
      return format.label;
    }
  }
  return {};
}

std::u16string_view code128FormatLabel(int32_t code) {
  return FormatLabelOfCode(symbologies[kCode128], code);
}

const ChoiceTable& checkCharLabelTable(int id) { return *symbologies[id].checkCharModeLabels; }

std::u16string DecimalText(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string CheckCharModeLabel(int id, int32_t code) {
  const ChoiceTable& table = checkCharLabelTable(id);
  // The range test protects the index. For MSI, code 4 is in range but its slot is empty, so the
  // result is "4"; code 17 is past the last slot and gives "17".
  if (code >= 0 && code < kChoiceSlots && !table.labels[code].empty()) {
    return std::u16string(table.labels[code].view());
  }
  return DecimalText(code);
}

}  // namespace settings
