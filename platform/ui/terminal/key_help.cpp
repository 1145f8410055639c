#include "platform/ui/terminal/key_help.h"

#include <array>
#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/terminal/grid.h"

namespace terminal {
namespace {

// Without blanks in what a key does, so that it wraps anywhere, as Japanese text does.
constexpr std::array kHelp{
    HelpEntry{U"Tab, Shift-Tab",
              U"次の項目へ、前の項目へ(表示されている項目を一周します)。入力欄では文字が選択され、"
              U"入力で置き換わります"},
    HelpEntry{U"Space", U"ﾁｪｯｸﾎﾞｯｸｽの切替、ﾎﾞﾀﾝを押す、ﾘｽﾄを開く・閉じる"},
    HelpEntry{U"↑ ↓ ← →",
              U"ﾁｪｯｸﾎﾞｯｸｽとﾎﾞﾀﾝでは同じｸﾞﾙｰﾌﾟの前・次の項目へ(一周します)、ﾘｽﾄでは前・次の選択肢"
              U"(開いたﾘｽﾄでも)、矢印付きの数値欄では↑↓で数値を上げる・下げる"},
    HelpEntry{U"文字ｷｰ, BS",
              U"入力欄の末尾に入力・末尾を削除(選択された文字は置き換え・削除、範囲外の数値は取り込"
              U"まれません)"},
    HelpEntry{U"PgUp, PgDn", U"前のﾍﾟｰｼﾞ、次のﾍﾟｰｼﾞ(最後のﾍﾟｰｼﾞから最初へ一周します)"},
    HelpEntry{U"Enter",
              U"ｼｰﾄの[OK](保存の確認のあと書き込みます)、ﾎﾞﾀﾝの上ではそのﾎﾞﾀﾝ、"
              U"ﾀﾞｲｱﾛｸﾞではOK、ﾒｯｾｰｼﾞでは[はい]か[OK]"},
    HelpEntry{U"Esc", U"ｼｰﾄの[×](保存せずに閉じます)、ﾀﾞｲｱﾛｸﾞではｷｬﾝｾﾙ、ﾒｯｾｰｼﾞでは[いいえ]か[OK]"},
    HelpEntry{U"y, n", U"ﾒｯｾｰｼﾞの[はい]、[いいえ]"},
    HelpEntry{U"F5 F6 F7 F8", U"端末のﾄﾘｶﾞｷｰ229、230、233、234(押して離す)"},
    HelpEntry{U"F1", U"このﾍﾙﾌﾟ(ﾒｯｾｰｼﾞやﾀﾞｲｱﾛｸﾞの上でも。F1、Esc、Enterで閉じる、↑↓でｽｸﾛｰﾙ)"},
    HelpEntry{U"ﾏｳｽ ｸﾘｯｸ", U"ﾎﾟｲﾝﾀの下の項目、ﾀﾌﾞ、ﾎﾞﾀﾝ、数値の▲▼"},
    HelpEntry{U"Ctrl-C, Ctrl-\\", U"保存せずにすぐ終了"},
    HelpEntry{U"Ctrl-Z", U"一時停止して端末を戻す(fgで再開)"},
};

constexpr bool Filled() {
  for (const HelpEntry& e : kHelp) {
    if (e.keys.empty() || e.effect.empty() || e.effect.find(U' ') != std::u32string_view::npos) {
      return false;
    }
  }
  return true;
}
static_assert(Filled());

// The names for a control with the focus.
void FocusNames(const KeyContext& c, std::vector<std::u32string>& names) {
  switch (c.focus.value_or(ui::ControlKind::Static)) {
    case ui::ControlKind::Check:
      names.emplace_back(U"Space 選択");
      return;
    case ui::ControlKind::Button:
      names.emplace_back(U"Space/Enter 実行");
      return;
    case ui::ControlKind::List:
      names.emplace_back(U"↑↓ 選択");
      names.emplace_back(U"Space 開く");
      return;
    case ui::ControlKind::Edit:
      if (c.arrows) {
        // A typed number outside the range is not taken, so the range is part of the key.
        names.push_back(
            text::ToUtf32("↑↓ " + std::to_string(c.low) + "-" + std::to_string(c.high)));
      }
      names.emplace_back(U"BS 削除");
      return;
    default:
      return;
  }
}

std::vector<std::u32string> Names(const KeyContext& c) {
  std::vector<std::u32string> names;
  switch (c.scope) {
    case KeyScope::Help:
      return {U"↑↓ ｽｸﾛｰﾙ", U"F1/Esc/Enter 閉じる"};
    case KeyScope::Question:
      return {U"y はい", U"n いいえ", U"Enter はい", U"Esc いいえ", std::u32string(kHelpKey)};
    case KeyScope::Notice:
      return {U"Enter/Esc OK", std::u32string(kHelpKey)};
    case KeyScope::Host:
      return {U"Esc 閉じる", std::u32string(kHelpKey)};
    case KeyScope::Sheet:
    case KeyScope::Dialog:
      break;
  }
  if (c.openList) {
    return {U"↑↓ 選択", U"Enter/Esc/Space 閉じる", std::u32string(kHelpKey)};
  }
  if (c.tabStops) {
    names.emplace_back(U"Tab 移動");
  }
  FocusNames(c, names);
  if (c.scope == KeyScope::Sheet) {
    names.emplace_back(U"PgUp/PgDn ﾍﾟｰｼﾞ");
    if (c.focus != ui::ControlKind::Button) {
      names.emplace_back(U"Enter OK");
    }
  } else {
    names.emplace_back(U"F5-F8 ﾄﾘｶﾞｷｰ");
  }
  names.emplace_back(U"Esc 閉じる");
  names.emplace_back(kHelpKey);
  return names;
}

std::u32string Joined(const std::vector<std::u32string>& names, std::u32string_view gap) {
  std::u32string line;
  for (const std::u32string& name : names) {
    if (!line.empty()) {
      line += gap;
    }
    line += name;
  }
  return line;
}

}  // namespace

std::u32string KeyLine(const KeyContext& context, int width) {
  const std::vector<std::u32string> names = Names(context);
  std::u32string line = Joined(names, U"  ");
  return TextWidth(line) <= width ? line : Joined(names, U" ");
}

std::span<const HelpEntry> HelpEntries() { return kHelp; }

}  // namespace terminal
