#pragma once
// The choices of the scanner-behaviour settings that are edited through drop-down lists: the
// label each list position shows and the value it stores. Slot order is list order.

#include "settings/choice_table.h"

namespace pages {

using settings::ChoiceTable;
using settings::MakeChoiceTable;

inline constexpr ChoiceTable readModeChoices = MakeChoiceTable({
    {u"単発読み", 0},
    {u"連続読み", 1},
});

inline constexpr ChoiceTable buzzerChoices = MakeChoiceTable({
    {u"ﾌﾞｻﾞｰ ｵﾌ", 0},
    {u"ﾌﾞｻﾞｰ ｵﾝ", 1},
});

inline constexpr ChoiceTable ledChoices = MakeChoiceTable({
    {u"LED ｵﾌ", 0},
    {u"LED ｵﾝ", 1},
    {u"LED ｵﾝ (ｴﾗｰ時除く)", 2},
});

inline constexpr ChoiceTable vibratorChoices = MakeChoiceTable({
    {u"ﾊﾞｲﾌﾞﾚｰﾀｰ ｵﾌ", 0},
    {u"ﾊﾞｲﾌﾞﾚｰﾀｰ ｵﾝ", 1},
});

inline constexpr ChoiceTable outputDestinationChoices = MakeChoiceTable({
    {u"SKVﾊﾞｯﾌｧ出力", 0},
    {u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ出力", 3},
    {u"ｷｰﾎﾞｰﾄﾞ出力", 4},
});

inline constexpr ChoiceTable readMethodChoices = MakeChoiceTable({
    {u"通常読み", 0},
    {u"段数読み", 1},
});

inline constexpr ChoiceTable suffixCodeChoices = MakeChoiceTable({
    {u"追加ｺｰﾄﾞ CR", 0},
    {u"追加ｺｰﾄﾞ LF", 1},
    {u"追加ｺｰﾄﾞ CR+LF", 2},
    {u"追加ｺｰﾄﾞ TAB", 3},
    {u"追加ｺｰﾄﾞ ｵﾌ", 4},
});

inline constexpr ChoiceTable filterModeChoices = MakeChoiceTable({
    {u"ﾌｨﾙﾀ ｵﾌ", 0},
    {u"ｿﾌﾄﾌｨﾙﾀ ｵﾝ", 1},
    {u"ﾊｰﾄﾞﾌｨﾙﾀ ｵﾝ", 2},
    {u"ｿﾌﾄ+ﾊｰﾄﾞﾌｨﾙﾀ ｵﾝ", 3},
});

inline constexpr ChoiceTable swingAngleModeChoices = MakeChoiceTable({
    {u"振れ角ﾓｰﾄﾞ ｵﾌ", 0},
    {u"振れ角ﾓｰﾄﾞ 大", 1},
    {u"振れ角ﾓｰﾄﾞ 中", 2},
    {u"振れ角ﾓｰﾄﾞ 小", 3},
});

inline constexpr ChoiceTable laserFocusChoices = MakeChoiceTable({
    {u"ﾚｰｻﾞ ﾌｫｰｶｽ ｵﾌ", 0},
    {u"ﾚｰｻﾞ ﾌｫｰｶｽ ｵﾝ", 1},
});

inline constexpr ChoiceTable decodeLevelChoices = MakeChoiceTable({
    {u"ﾃﾞｺｰﾄﾞﾚﾍﾞﾙ 標準", 0},
    {u"ﾃﾞｺｰﾄﾞﾚﾍﾞﾙ 高度", 1},
    {u"ﾃﾞｺｰﾄﾞﾚﾍﾞﾙ 堅実", 256},
});

inline constexpr ChoiceTable gainModeChoices = MakeChoiceTable({
    {u"ｹﾞｲﾝ ﾓｰﾄﾞ0", 0},
    {u"ｹﾞｲﾝ ﾓｰﾄﾞ1", 1},
    {u"ｹﾞｲﾝ ﾓｰﾄﾞ2", 2},
    {u"ｹﾞｲﾝ ﾓｰﾄﾞ3", 3},
    {u"ｹﾞｲﾝ ｵｰﾄ", 128},
});

inline constexpr ChoiceTable decoderLearningChoices = MakeChoiceTable({
    {u"ﾃﾞｺｰﾀﾞ学習機能 ｵﾌ", 0},
    {u"ﾃﾞｺｰﾀﾞ学習機能 ｵﾝ", 1},
});

// The number of choices each table holds: every slot up to the first empty label.
constexpr int ChoiceCount(const ChoiceTable& table) {
  int n = 0;
  while (n < settings::kChoiceSlots && !table.labels[n].empty()) {
    ++n;
  }
  return n;
}

// The bounds of the searching lists.
inline constexpr int kOutputDestinationBound = 3;
inline constexpr int kGainModeBound = 5;
inline constexpr int kDecoderLearningBound = 2;

// The three tables that do not store their slot number, and what the pages rely on elsewhere.
static_assert(outputDestinationChoices.values[1] == 3 && outputDestinationChoices.values[2] == 4);
static_assert(decodeLevelChoices.values[2] == 256);
static_assert(gainModeChoices.values[4] == 128);
static_assert(ChoiceCount(gainModeChoices) == kGainModeBound);
static_assert(ChoiceCount(outputDestinationChoices) == kOutputDestinationBound);
static_assert(ChoiceCount(decoderLearningChoices) == kDecoderLearningBound);
static_assert(ChoiceCount(readModeChoices) == 2 && ChoiceCount(swingAngleModeChoices) == 4 &&
              ChoiceCount(laserFocusChoices) == 2 && ChoiceCount(suffixCodeChoices) == 5 &&
              ChoiceCount(decodeLevelChoices) == 3 && ChoiceCount(readMethodChoices) == 2 &&
              ChoiceCount(filterModeChoices) == 4 && ChoiceCount(ledChoices) == 3 &&
              ChoiceCount(buzzerChoices) == 2 && ChoiceCount(vibratorChoices) == 2);

// The direct tables: value k is k, so the stored value is the list position.
constexpr bool StoresSlotNumbers(const ChoiceTable& table) {
  for (int k = 0; k < ChoiceCount(table); ++k) {
    if (table.values[k] != k) {
      return false;
    }
  }
  return true;
}
static_assert(StoresSlotNumbers(readModeChoices) && StoresSlotNumbers(buzzerChoices) &&
              StoresSlotNumbers(ledChoices) && StoresSlotNumbers(vibratorChoices) &&
              StoresSlotNumbers(readMethodChoices) && StoresSlotNumbers(suffixCodeChoices) &&
              StoresSlotNumbers(filterModeChoices) && StoresSlotNumbers(swingAngleModeChoices) &&
              StoresSlotNumbers(laserFocusChoices) && StoresSlotNumbers(decoderLearningChoices));
static_assert(!StoresSlotNumbers(outputDestinationChoices) &&
              !StoresSlotNumbers(decodeLevelChoices) && !StoresSlotNumbers(gainModeChoices));

}  // namespace pages
