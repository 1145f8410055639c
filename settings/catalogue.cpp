/*
 * Checks the symbology tables while compiling and looks up their labels at run time. Each
 * constexpr function scans one or more tables and feeds a static_assert, so an edit that breaks a
 * table rule stops the build before a lookup can meet it. The lookups keep no state:
 * CheckCharModeLabel picks a table by symbology id, reads the slot numbered by the code and falls
 * back to decimal digits, while code128FormatLabel searches the code row and returns the label at
 * the same slot.
 */
#include "settings/catalogue.h"

#include <string>

namespace settings {
namespace {

constexpr bool MasksAreBitsOfTheirIds() {
  for (int id = 0; id < kSymbologyCount; ++id) {
    if (symbologyMasks[id] != (uint32_t{1} << id)) {
      return false;
    }
  }
  return true;
}
static_assert(MasksAreBitsOfTheirIds());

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
  for (int id = 0; id < kSymbologyCount; ++id) {
    for (int32_t v : {initialLengthLowerBound[id], initialLengthUpperBound[id],
                      initialSingleLengthLowerBound[id]}) {
      // The settings record keeps lengths in uint8_t fields, where 256 would turn into 0.
      if (v < 0 || v > 255) {
        return false;
      }
    }
    if (initialLengthLowerBound[id] > initialLengthUpperBound[id]) {
      return false;
    }
  }
  return true;
}
static_assert(LengthsFitAByte());

// Labels fill a row from slot 0 without gaps, so a label's slot is its position in the list.
constexpr bool LabelRowsHaveNoGaps() {
  for (const OutputFormatLabelRow& row : outputFormatLabelCatalogue) {
    bool ended = false;
    for (const std::u16string_view& label : row) {
      if (label.empty()) {
        // Once an empty slot is met, only empty slots may follow. A wholly empty row passes.
        ended = true;
      } else if (ended || label.size() > kLabelUnits - 1) {
        return false;
      }
    }
  }
  return true;
}
static_assert(LabelRowsHaveNoGaps());

// A Code128 label is found by its code, so no two may share one.
constexpr bool Code128CodesAreDistinct() {
  const OutputFormatRow& codes = initialOutputFormatCodes[kCode128];
  for (int a = 0; a < kOutputFormatSlots; ++a) {
    for (int b = a + 1; b < kOutputFormatSlots; ++b) {
      // An unfilled slot would hold 0 and clash with the real code 0 in slot 0, so the row must
      // give all 15 codes.
      if (codes[a] == codes[b]) {
        return false;
      }
    }
  }
  return true;
}
static_assert(Code128CodesAreDistinct());
static_assert(symbologyNames[12].view() == u"GS1 DataBar Omnidirectional");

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
static_assert(symbologyNames[16].view() == u"GS1 DataBar Exp Stacked");
static_assert(dataBarSubtypeNames[16 - kFirstDataBar] == u"RSS Expanded Stacked");

// WPC's slot 2 carries code 14 and its GTIN label.
static_assert(initialOutputFormatCodes[3][2] == 14);
static_assert(outputFormatLabelCatalogue[3][2] == u"EAN/JAN/UPC-A GTINﾌｫｰﾏｯﾄ出力");

static_assert(checkCharLabels.labels[3].empty());
static_assert(msiCheckCharLabels.values[3] == 3 && msiCheckCharLabels.values[4] == 0);

}  // namespace

std::u16string_view code128FormatLabel(int32_t code) {
  const OutputFormatRow& codes = initialOutputFormatCodes[kCode128];
  const OutputFormatLabelRow& labels = outputFormatLabelCatalogue[kCode128];
  for (int slot = 0; slot < kOutputFormatSlots; ++slot) {
    // Codes are not slot numbers: code 32 stands in slot 3, so the fourth label is returned.
    if (codes[slot] == code) {
      return labels[slot];
    }
  }
  return {};
}

const ChoiceTable& checkCharLabelTable(int id) {
  if (id == kMsi) {
    return msiCheckCharLabels;
  }
  if (id == kIata) {
    return iataCheckCharLabels;
  }
  return checkCharLabels;
}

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
