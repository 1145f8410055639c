// The front-end's key map: the key line it gives in every state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/terminal/key_help.h"

namespace terminal_test {
namespace {

using terminal::KeyContext;
using terminal::KeyWindow;
using ui::ControlKind;

// The states the screens' goldens do not show; the others are there.
TEST(KeyLine, NamesTheKeysThatActNow) {
  struct Case {
    const char* name;
    KeyContext context;
    int width;
    std::string line;
  };
  const std::vector<Case> cases{
      {"the host window alone", {}, 78, "Esc 閉じる  F1 ﾍﾙﾌﾟ"},
      {"a dialog's field with arrows",
       {.window = KeyWindow::Dialog,
        .focus = ControlKind::Edit,
        .tabStops = true,
        .arrows = true,
        .low = 1,
        .high = 52},
       78,
       "Tab 移動  ↑↓ 1-52  BS 削除  F5-F8 ﾄﾘｶﾞｷｰ  Esc 閉じる  F1 ﾍﾙﾌﾟ"},
      {"a field without arrows on the sheet",
       {.window = KeyWindow::Sheet, .focus = ControlKind::Edit, .tabStops = true},
       78,
       "Tab 移動  BS 削除  PgUp/PgDn ﾍﾟｰｼﾞ  Enter OK  Esc 閉じる  F1 ﾍﾙﾌﾟ"},
      {"a page with nothing to focus",
       {.window = KeyWindow::Sheet},
       78,
       "PgUp/PgDn ﾍﾟｰｼﾞ  Enter OK  Esc 閉じる  F1 ﾍﾙﾌﾟ"},
      {"a dialog without tab stops",
       {.window = KeyWindow::Dialog},
       78,
       "F5-F8 ﾄﾘｶﾞｷｰ  Esc 閉じる  F1 ﾍﾙﾌﾟ"},
      {"an open list in a dialog",
       {.window = KeyWindow::Dialog,
        .focus = ControlKind::List,
        .tabStops = true,
        .openList = true},
       78,
       "↑↓ 選択  Enter/Esc/Space 閉じる  F1 ﾍﾙﾌﾟ"},
      {"one blank between the names where two do not fit",
       {.window = KeyWindow::Sheet, .focus = ControlKind::Check, .tabStops = true},
       60,
       "Tab 移動 Space 選択 PgUp/PgDn ﾍﾟｰｼﾞ Enter OK Esc 閉じる F1 ﾍﾙﾌﾟ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::ToUtf8(terminal::KeyLine(c.context, c.width)), c.line) << c.name;
  }
}

}  // namespace
}  // namespace terminal_test
