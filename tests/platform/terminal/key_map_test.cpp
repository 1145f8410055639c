// The front-end's key map: the key line it gives in every state, and the README's and the
// manual's keys, which are the map's.

#include "platform/ui/terminal/key_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

using Names = std::set<std::string>;

Names MapKeys() {
  Names names;
  for (const terminal::KeyBinding& row : terminal::kKeyMap) {
    for (const terminal::KeyPress& key : row.keys) {
      names.emplace(key.name);
    }
  }
  return names;
}

std::vector<std::string> Lines(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

void Replace(std::string& text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

// The keys a table cell or a list tag names: "Down, Right / Up, Left" is four.
Names Split(std::string_view keys) {
  Names names;
  while (!keys.empty()) {
    const size_t end = std::min(keys.find(','), keys.find('/'));
    const std::string_view name = keys.substr(0, end);
    const size_t first = name.find_first_not_of(' ');
    names.emplace(first == std::string_view::npos
                      ? std::string_view{}
                      : name.substr(first, name.find_last_not_of(' ') + 1 - first));
    keys.remove_prefix(end == std::string_view::npos ? keys.size() : end + 1);
  }
  return names;
}

// An entry of a document's keys: the lines that name them, and the keys.
struct Entry {
  size_t line;
  size_t lines;
  Names keys;
};

// Where `line` stands, or past the end.
size_t LineOf(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The first column of the README's key table.
std::vector<Entry> ReadmeKeys(const std::vector<std::string>& lines) {
  std::vector<Entry> entries;
  for (size_t at = LineOf(lines, "| Key | What it does |") + 2;
       at < lines.size() && lines[at].starts_with("| "); ++at) {
    std::string cell = lines[at].substr(2, lines[at].find(" | ") - 2);
    Replace(cell, "\\\\", "\\");
    entries.push_back({at, 1, Split(cell)});
  }
  return entries;
}

// The tags of the list of keys in the manual's terminal front-end section.
std::vector<Entry> ManualKeys(const std::vector<std::string>& lines) {
  std::vector<Entry> entries;
  for (size_t at = LineOf(lines, ".SS Terminal front-end") + 1;
       at + 1 < lines.size() && !lines[at].starts_with(".S"); ++at) {
    if (lines[at].starts_with(".TP") && lines[at + 1].starts_with(".B ")) {
      std::string tag = lines[at + 1].substr(3);
      for (std::string_view font : {"\\fR", "\\fP", "\\fB", "\\fI"}) {
        Replace(tag, font, "");
      }
      Replace(tag, "\\e", "\\");
      entries.push_back({at, 2, Split(tag)});
    }
  }
  return entries;
}

Names Keys(const std::vector<Entry>& entries) {
  Names names;
  for (const Entry& e : entries) {
    names.insert(e.keys.begin(), e.keys.end());
  }
  return names;
}

Names Minus(const Names& names, const Names& others) {
  Names left;
  std::set_difference(names.begin(), names.end(), others.begin(), others.end(),
                      std::inserter(left, left.end()));
  return left;
}

std::string Shown(const Names& names) {
  std::string out;
  for (const std::string& name : names) {
    out += " [" + name + "]";
  }
  return out;
}

// Every key the map binds is in the README's table and in the manual's list, and they name no
// other; a document without one of its entries lacks just that entry's keys.
// A row acts where one of its keys finds it first, in every state: every window, every kind of
// focus and every flag, whatever the front-end keeps of them to answer quickly.
TEST(KeyMap, ARowActsWhereOneOfItsKeysReachesIt) {
  const std::optional<ControlKind> focuses[] = {
      std::nullopt,      ControlKind::Check,  ControlKind::Button, ControlKind::List,
      ControlKind::Edit, ControlKind::UpDown, ControlKind::Static, ControlKind::Icon};
  for (KeyWindow window : {KeyWindow::Host, KeyWindow::Sheet, KeyWindow::Dialog,
                           KeyWindow::Question, KeyWindow::Notice, KeyWindow::Help}) {
    for (const std::optional<ControlKind>& focus : focuses) {
      for (int flags = 0; flags < 8; ++flags) {
        const KeyContext context{.window = window,
                                 .focus = focus,
                                 .tabStops = (flags & 1) != 0,
                                 .openList = (flags & 2) != 0,
                                 .arrows = (flags & 4) != 0};
        for (const terminal::KeyBinding& row : terminal::kKeyMap) {
          const bool reached = std::ranges::any_of(row.keys, [&](const terminal::KeyPress& key) {
            return terminal::BindingFor(context, {.key = key.key, .ch = key.ch}) == &row;
          });
          EXPECT_EQ(terminal::Acts(row, context), reached)
              << "window " << static_cast<int>(window) << ", focus "
              << (focus ? static_cast<int>(*focus) : -1) << ", flags " << flags << ", row "
              << (&row - terminal::kKeyMap.data());
        }
      }
    }
  }
}

TEST(KeyMap, TheReadmeAndTheManualNameItsKeys) {
  struct Document {
    const char* path;
    std::vector<Entry> (*keys)(const std::vector<std::string>&);
  };
  const Names map = MapKeys();
  for (const Document& d : {Document{SKV_README, ReadmeKeys}, Document{SKV_MANUAL, ManualKeys}}) {
    const std::vector<std::string> lines = Lines(d.path);
    const std::vector<Entry> entries = d.keys(lines);
    const Names named = Keys(entries);
    EXPECT_EQ(named, map) << d.path << " lacks:" << Shown(Minus(map, named))
                          << "; names besides:" << Shown(Minus(named, map));
    for (const Entry& removed : entries) {
      std::vector<std::string> without = lines;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(removed.line),
                    without.begin() + static_cast<std::ptrdiff_t>(removed.line + removed.lines));
      EXPECT_EQ(Keys(d.keys(without)), Minus(named, removed.keys))
          << d.path << " without the entry of" << Shown(removed.keys);
    }
  }
}

}  // namespace
}  // namespace terminal_test
