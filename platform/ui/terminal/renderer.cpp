/*
 * Draws the runtime's windows as character cells: a property sheet with its tabs and page,
 * dialogs, message boxes, the task bar, the help box and the key line. Paint builds a whole frame
 * by walking the window stack with a Painter, which writes to the Grid and collects the clickable
 * areas in Frame::hits. Canvas::Draw keeps the grid and a record of its last full frame; when only
 * the page's controls or the focus changed, Again clears and redraws just the affected rows. Both
 * paths share Labels, a cache of converted and wrapped texts, and WindowStates, which holds window
 * states between frames. Labels::Forget may drop the cache, so it runs before a frame's Painter
 * exists.
 */
#include "platform/ui/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/terminal/key_help.h"

namespace terminal {
namespace {

constexpr std::u32string_view kStartButton = U"[スタート]";

// Pairs one value of the masked icon bits with the text that stands for the icon in a message box.
// Flags that match no entry leave the marker empty, and the box then reserves no columns for it.
struct IconMarker {
  uint32_t icon;
  std::u32string_view marker;
};

// The icon bits of a message box's flags.
constexpr uint32_t kIconMask = 0xF0;
constexpr std::array kIconMarkers{
    IconMarker{ui::MB_ICONHAND, U"(×)"},
    IconMarker{0x20, U"(?)"},
    IconMarker{ui::MB_ICONEXCLAMATION, U"(!)"},
    IconMarker{ui::MB_ICONASTERISK, U"(i)"},
};
// One entry of the table is written as the bare number 0x20. Pinning the three named values
// ensures that no two entries match the same flags.
static_assert(ui::MB_ICONHAND == 0x10 && ui::MB_ICONEXCLAMATION == 0x30 &&
              ui::MB_ICONASTERISK == 0x40);

// `answer` travels as the value of the button's hit, so a click carries the answer itself and
// needs no lookup by button position.
struct Button {
  std::u32string_view label;
  int answer;
};

constexpr std::array kOkButtons{Button{U"[OK]", ui::IDOK}};
constexpr std::array kYesNoButtons{Button{U"[はい]", ui::IDYES}, Button{U"[いいえ]", ui::IDNO}};

// A clipping box in cells: [left, right) x [top, bottom).
struct Clip {
  // The right and bottom edges are exclusive, so a width is right - left and neighbouring boxes
  // can share an edge value without sharing a cell.
  int left, top, right, bottom;
  bool HasRow(int y) const { return y >= top && y < bottom; }
};

// The end of a field's text that fits in `room` columns: a long text scrolls sideways with its
// end in view. Only as much of it as fits is looked at, so a frame costs the field's width
// whatever the text's length.
std::u32string VisibleEnd(std::u16string_view text, int room) {
  // Characters are collected from the last to the first and reversed at the end. A character that
  // would pass `room` is left out whole, so with wide characters the result can be one column
  // narrower than the room.
  std::u32string shown;
  int used = 0;
  size_t start = text.size();
  while (start > 0) {
    size_t from = start - 1;
    char32_t ch = text[from];
    // A low unit counts as half of a pair only with a high unit right before it, and then both are
    // consumed in one step, so a pair is never split at the left edge of the view.
    if (ch >= 0xDC00 && ch < 0xE000 && from > 0 && text[from - 1] >= 0xD800 &&
        text[from - 1] < 0xDC00) {
      --from;
      // For example, the units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      ch = 0x10000 + ((static_cast<char32_t>(text[from]) - 0xD800) << 10) + (ch - 0xDC00);
    } else if (ch >= 0xD800 && ch < 0xE000) {
      ch = 0xFFFD;  // an unpaired surrogate, shown as ToUtf32 shows it
    }
    used += CharWidth(ch);
    if (used > room) {
      break;
    }
    shown.push_back(ch);
    start = from;
  }
  std::reverse(shown.begin(), shown.end());
  return shown;
}

// The column after the closing bracket of field `index` at `r`: an attached up-down takes the
// right end of the field for its arrows.
int FieldRight(const ui::WindowState& window, int index, CellRect r) {
  int fieldRight = r.x + r.width;
  if (const int updown = UpDownOf(window.controls, index); updown >= 0) {
    // ToCells gives columns relative to the window, while `r` is already placed on the screen. The
    // difference between the field's two positions is the window's origin, which moves the arrows'
    // column to the screen as well.
    const int arrows = ToCells(window.controls[static_cast<size_t>(updown)].rect).x +
                       (r.x - ToCells(window.controls[static_cast<size_t>(index)].rect).x);
    // The arrows shorten the field only if they start inside it and leave both brackets and at
    // least one column of text. A field at column 10 with a width of 20 ends at 30; arrows at
    // column 27 make it end at 27, with the closing bracket at 26.
    if (arrows > r.x + 2 && arrows < fieldRight) {
      fieldRight = arrows;
    }
  }
  return fieldRight;
}

// The row an up-down at `r` draws its arrows on: its field's row, at its own column.
int ArrowRow(const ui::WindowState& window, const ui::ControlState& c, CellRect r) {
  // Only the difference in rows between the up-down and its field is added, so the window's origin
  // already in `r` is kept. Without a valid buddy the arrows stay on the control's own row.
  int row = r.y;
  if (c.buddyIndex >= 0 && c.buddyIndex < static_cast<int>(window.controls.size())) {
    const ui::ControlState& buddy = window.controls[static_cast<size_t>(c.buddyIndex)];
    row += ToCells(buddy.rect).y - ToCells(c.rect).y;
  }
  return row;
}

// The rows control `index` draws on, [top, bottom), placed at `r`: a list or a field one row
// whatever its height, an up-down its arrows' row.
std::pair<int, int> RowsOf(const ui::WindowState& window, int index, CellRect r) {
  // These rows must cover whatever the control's drawing function writes. A partial frame clears
  // and redraws by them, so a row missing here would keep stale text or lose its contents. An open
  // drop-down needs no place here because such a frame is never reused.
  const ui::ControlState& c = window.controls[static_cast<size_t>(index)];
  switch (c.kind) {
    case ui::ControlKind::List:
    case ui::ControlKind::Edit:
      return {r.y, r.y + 1};
    case ui::ControlKind::UpDown: {
      const int row = ArrowRow(window, c, r);
      return {row, row + 1};
    }
    default:
      return {r.y, r.y + r.height};
  }
}

// How the controls of `page` are drawn in the page area above `bottom`.
std::vector<Canvas::Look> LooksOf(const ui::WindowState& page, const ViewState& view, int bottom) {
  // One look for each control, in the same order, so that two frames can be compared index by
  // index. The rows are computed with the same origin that Painter::Page uses, kPageTop, and the
  // two must stay in step.
  std::vector<Canvas::Look> looks(page.controls.size());
  const bool hasFocus = view.focusWindow == page.hwnd;
  for (size_t i = 0; i < looks.size(); ++i) {
    const ui::ControlState& c = page.controls[i];
    Canvas::Look& look = looks[i];
    look.revision = c.revision;
    look.focused = hasFocus && view.focusIndex == static_cast<int>(i);
    if (IsDrawn(c)) {
      CellRect r = ToCells(c.rect);
      r.y += kPageTop;
      const auto [top, end] = RowsOf(page, static_cast<int>(i), r);
      // Clamping to the page area keeps the rows usable as indexes into Canvas::rows_, and keeps a
      // control that reaches past the page from marking the caption, the tabs, the task bar or the
      // key line.
      look.top = std::clamp(top, kPageTop, bottom);
      look.bottom = std::clamp(end, look.top, bottom);
    }
  }
  return looks;
}

// Whether the control was drawn the same way, as far as its revision tells.
bool Unchanged(const Canvas::Look& now, const Canvas::Look& before) {
  // Revision 0 proves nothing, so two looks with revision 0 count as changed even when they are
  // equal in everything else.
  return now.revision != 0 && now == before;
}

// Draws one frame and is then discarded. It holds references to the grid, the frame and the
// caches, so all of these must outlive it. Drawing through Text honours `rows_`, whereas direct
// calls on the grid do not, so code reached from Page in a partial frame has to go through Text.
class Painter {
 public:
  // With `record`, the frame's sheet is recorded there for a frame drawn over it; with `rows`,
  // only the rows marked there are drawn.
  Painter(const ui::Runtime& runtime, const ViewState& view, Grid& grid, Frame& frame,
          Labels& labels, WindowStates& states, Canvas::Drawn* record = nullptr,
          const std::vector<uint8_t>* rows = nullptr)
      : runtime_(runtime),
        view_(view),
        grid_(grid),
        frame_(frame),
        labels_(labels),
        kept_(states),
        record_(record),
        rows_(rows) {}

  void Window(ui::Hwnd hwnd, bool active, int bottom);
  // The controls of the sheet's current page.
  void Page(const ui::WindowState& page, bool active, int bottom);
  void TaskBar(ui::Hwnd titled, int row);
  // The help box over the page area above `bottom`; returns its first line shown.
  int Help(int bottom);
  KeyContext Keys();
  void KeyLine(int row, const KeyContext& keys);
  // A window's state, brought up to date once a frame however often it is drawn from.
  const ui::WindowState& State(ui::Hwnd hwnd);

 private:
  void Sheet(const ui::WindowState& sheet, bool active, int bottom);
  void Tabs(const ui::WindowState& sheet, bool active);
  void Dialog(const ui::WindowState& dialog, bool active, int bottom);
  void MessageBox(const ui::WindowState& box, bool active, int bottom);
  void Controls(const ui::WindowState& window, int originX, int originY, const Clip& clip,
                bool active);
  void Control(const ui::WindowState& window, int index, CellRect r, const Clip& clip, bool focused,
               bool active);
  // One function per kind of control; `focus` is the attribute of the focused control's cells.
  void CheckBox(const ui::ControlState& c, CellRect r, const Clip& clip, uint8_t focus);
  void PushButton(const ui::ControlState& c, CellRect r, const Clip& clip, uint8_t focus);
  void ListField(const ui::ControlState& c, CellRect r, const Clip& clip, uint8_t focus);
  // `fieldRight`: the column after the field's closing bracket (FieldRight).
  void EditField(const ui::ControlState& c, CellRect r, int fieldRight, const Clip& clip,
                 uint8_t focus);
  void UpDownArrows(CellRect r, int row, const Clip& clip);
  void StaticText(const ui::ControlState& c, CellRect r, const Clip& clip);
  void Icon(const ui::ControlState& c, CellRect r, const Clip& clip);
  void DropDown(const ui::ControlState& list, CellRect r, const Clip& clip);
  void Box(int x, int y, int width, int height, std::u32string_view caption);
  // What lies under a modal window is shown dimmed.
  void DimBelow();
  void Text(int x, int y, std::u32string_view text, uint8_t attr, int left, int right,
            const Clip& clip);
  void AddHit(HitKind kind, CellRect cells, int value, bool active);
  // Places the terminal's cursor, where it is inside `clip`.
  void Caret(int x, int y, const Clip& clip, bool visible = false);
  // Whether any of the rows [first, second) is drawn in this frame.
  bool Redrawn(std::pair<int, int> rows) const;

  const ui::Runtime& runtime_;
  const ViewState& view_;
  Grid& grid_;
  Frame& frame_;
  Labels& labels_;
  WindowStates& kept_;
  // Null unless Canvas asked for a full frame that it may reuse later.
  Canvas::Drawn* record_;
  // Null means that every row is drawn. Otherwise there is one entry for each row of the grid, and
  // a non-zero entry marks a row that was cleared and must be filled again.
  const std::vector<uint8_t>* rows_;
  // A short list searched from the front. It points into the WindowStates, so nothing may be
  // pruned from them while the painter lives.
  std::vector<std::pair<ui::Hwnd, const ui::WindowState*>> states_;  // this frame's
};

const ui::WindowState& Painter::State(ui::Hwnd hwnd) {
  for (const auto& [known, state] : states_) {
    if (known == hwnd) {
      return *state;
    }
  }
  // The reference is held while other windows' states are fetched, for example a page's state
  // while its owner is drawn, so adding an entry to the WindowStates must not move the existing
  // ones.
  const ui::WindowState& state = kept_.Get(runtime_, hwnd);
  states_.emplace_back(hwnd, &state);
  return state;
}

bool Painter::Redrawn(std::pair<int, int> rows) const {
  if (rows_ == nullptr) {
    return true;
  }
  for (int y = rows.first; y < rows.second; ++y) {
    // The bounds are checked because RowsOf can name rows outside the grid for a control that lies
    // partly beyond it.
    if (y >= 0 && y < static_cast<int>(rows_->size()) && (*rows_)[static_cast<size_t>(y)] != 0) {
      return true;
    }
  }
  return false;
}

void Painter::AddHit(HitKind kind, CellRect cells, int value, bool active) {
  // A window that is not active is still drawn, but leaves no clickable areas. Empty areas are
  // dropped too.
  if (!active || cells.width <= 0 || cells.height <= 0) {
    return;
  }
  frame_.hits.push_back(Hit{kind, cells, value});
}

void Painter::Caret(int x, int y, const Clip& clip, bool visible) {
  if (clip.HasRow(y) && x >= clip.left && x < clip.right) {
    grid_.SetCursor(x, y, visible);
  }
}

void Painter::Text(int x, int y, std::u32string_view text, uint8_t attr, int left, int right,
                   const Clip& clip) {
  // The clip is tested first on purpose: in a partial frame it is the page area, which lies inside
  // the grid, so a row that passes is a valid index into `rows_`.
  if (!clip.HasRow(y) || (rows_ != nullptr && (*rows_)[static_cast<size_t>(y)] == 0)) {
    return;
  }
  // `left` and `right` bound the text within its control, and the clip then narrows them further.
  // `x` is passed on unchanged, so a text starting left of the clip loses its beginning instead of
  // shifting.
  grid_.Put(x, y, text, attr, std::max(left, clip.left), std::min(right, clip.right));
}

// Writes straight to the grid and ignores `rows_`. Its callers are dialogs, message boxes, the
// help box and open lists, and these appear only in frames drawn in full.
void Painter::Box(int x, int y, int width, int height, std::u32string_view caption) {
  grid_.Fill(x, y, width, height, U' ');
  grid_.Fill(x + 1, y, width - 2, 1, U'─');
  grid_.Fill(x + 1, y + height - 1, width - 2, 1, U'─');
  grid_.Fill(x, y + 1, 1, height - 2, U'│');
  grid_.Fill(x + width - 1, y + 1, 1, height - 2, U'│');
  grid_.Fill(x, y, 1, 1, U'┌');
  grid_.Fill(x + width - 1, y, 1, 1, U'┐');
  grid_.Fill(x, y + height - 1, 1, 1, U'└');
  grid_.Fill(x + width - 1, y + height - 1, 1, 1, U'┘');
  if (!caption.empty()) {
    const int right = x + width - 1;
    // The caption overwrites the top border with a blank on either side. The limit `right` is the
    // corner's column, so a long caption is cut before the corner.
    int col = grid_.Put(x + 1, y, U" ", kBold, x + 1, right);
    col = grid_.Put(col, y, caption, kBold, x + 1, right);
    grid_.Put(col, y, U" ", kBold, x + 1, right);
  }
}

void Painter::Window(ui::Hwnd hwnd, bool active, int bottom) {
  const ui::WindowState& state = State(hwnd);
  if (!state.visible) {
    return;
  }
  switch (state.kind) {
    case ui::WindowKind::Sheet:
      Sheet(state, active, bottom);
      return;
    case ui::WindowKind::Page:
      // A page has no frame of its own, so its owner's sheet is drawn, and that draws the sheet's
      // current page.
      Sheet(State(state.owner), active, bottom);
      return;
    case ui::WindowKind::Dialog:
      Dialog(state, active, bottom);
      return;
    case ui::WindowKind::MessageBox:
      MessageBox(state, active, bottom);
      return;
    case ui::WindowKind::Plain:
      return;  // the host window is empty
  }
}

void Painter::Sheet(const ui::WindowState& sheet, bool active, int bottom) {
  const int width = grid_.width();
  grid_.Fill(0, 0, width, 1, U' ', kReverse);
  constexpr std::u32string_view kOk = U"[OK]";
  constexpr std::u32string_view kClose = U"[×]";
  // The caption row is laid out from the right: a free column, the close button, a gap, then OK.
  // With [OK] four columns wide, okX is closeX - 5, and the title has to end before it.
  int closeX = width - 1 - TextWidth(kClose);
  int okX = closeX - 1 - TextWidth(kOk);
  int titleRight = okX;
  if (!HasKeyLine(grid_.height())) {
    // Without a key line the help's key is named here, so that it is named somewhere.
    const int helpX = okX - 1 - TextWidth(kHelpKey);
    grid_.Put(helpX, 0, kHelpKey, kReverse);
    titleRight = helpX - 1;
  }
  grid_.Put(1, 0, labels_.Converted(sheet.title).text, kReverse | kBold, 1, titleRight);
  grid_.Put(okX, 0, kOk, kReverse);
  grid_.Put(closeX, 0, kClose, kReverse);
  AddHit(HitKind::SheetOk, {okX, 0, TextWidth(kOk), 1}, 0, active);
  AddHit(HitKind::SheetClose, {closeX, 0, TextWidth(kClose), 1}, 0, active);
  Tabs(sheet, active);
  // Taken before the page is drawn, so it holds just the caption's and tabs' hits and the cursor
  // on the current tab. Again starts from these and adds the page's hits afresh; recording later
  // would make the page's hits appear twice.
  if (record_ != nullptr) {
    record_->sheetHits = frame_.hits;
    record_->tabCursor = grid_.cursor();
  }
  // A sheet without a valid current page still shows its caption and tabs.
  if (sheet.currentPage < 0 || sheet.currentPage >= static_cast<int>(sheet.pages.size()) ||
      sheet.pages[static_cast<size_t>(sheet.currentPage)] == ui::kNoWindow) {
    return;
  }
  Page(State(sheet.pages[static_cast<size_t>(sheet.currentPage)]), active, bottom);
}

void Painter::Page(const ui::WindowState& page, bool active, int bottom) {
  Controls(page, 0, kPageTop, Clip{0, kPageTop, grid_.width(), bottom}, active);
}

void Painter::Tabs(const ui::WindowState& sheet, bool active) {
  const int width = grid_.width();
  const int count = static_cast<int>(sheet.tabs.size());
  if (count == 0) {
    return;
  }
  // The current page is clamped so that one tab is always marked as current, even when the sheet's
  // index is out of range.
  const int current = std::clamp(sheet.currentPage, 0, count - 1);
  std::vector<const Labels::Line*> labels;
  labels.reserve(sheet.tabs.size());
  int total = 1;
  for (const std::u16string& tab : sheet.tabs) {
    // The pointers are kept while further labels are added, which relies on the label cache not
    // moving its entries.
    labels.push_back(&labels_.Converted(tab));
    total += labels.back()->width + 1;
  }
  // Neighbouring tabs share one separator column: the one before the current tab is its opening
  // bracket, and the one before the next tab is its closing bracket. Index `count` is valid here,
  // for the separator after the last tab.
  auto separator = [&](int k) { return k == current ? U'[' : k == current + 1 ? U']' : U' '; };
  // The first tab shown: as many before the current one as the row leaves room for.
  int first = 0;
  if (total > width) {
    // Columns needed to show the tabs from `from` to the current one: the < mark if tabs are
    // hidden on the left, a separator and label for each, the closing separator, and the > mark if
    // tabs follow. With three labels of 8 columns, the last current and a width of 20, span(0) is
    // 28 and span(1) is 1 + 18 + 1 = 20, so the row starts at the second tab.
    auto span = [&](int from) {
      int used = from > 0 ? 1 : 0;
      for (int i = from; i <= current; ++i) {
        used += 1 + labels[static_cast<size_t>(i)]->width;
      }
      return used + 1 + (current + 1 < count ? 1 : 0);
    };
    while (first < current && span(first) > width) {
      ++first;
    }
  }
  int col = 0;
  if (first > 0) {
    grid_.Put(0, 1, U"<", kDim);
    col = 1;
  }
  int i = first;
  for (; i < count; ++i) {
    const Labels::Line& label = *labels[static_cast<size_t>(i)];
    const int w = label.width;
    int reserve = i + 1 < count ? 1 : 0;
    // A tab is drawn only if its closing separator and, when more tabs follow, the > mark still
    // fit. The current tab is exempt, so it is shown even when it is wider than the row, cut at
    // the edge.
    if (col + 1 + w + 1 + reserve > width && i != current) {
      break;
    }
    grid_.Put(col, 1, std::u32string(1, separator(i)));
    uint8_t attr = i == current ? (kReverse | kBold) : kPlain;
    grid_.Put(col + 1, 1, label.text, attr, 0, width);
    AddHit(HitKind::Tab, {col + 1, 1, w, 1}, i, active);
    if (active && i == current) {
      // Where the cursor stands when the page has no control that takes the focus.
      Caret(col + 1, 1, Clip{0, 1, width, 2});
    }
    col += 1 + w;
  }
  // Closes the last tab drawn; `i` is now the first tab left out, or `count`. If the last tab
  // drawn is the current one, this is its closing bracket.
  grid_.Put(col, 1, std::u32string(1, separator(i)));
  if (i < count) {
    grid_.Put(width - 1, 1, U">", kDim);
  }
}

void Painter::DimBelow() {
  for (int row = 0; row < grid_.height(); ++row) {
    grid_.AddAttr(0, row, grid_.width(), kDim);
  }
}

void Painter::Dialog(const ui::WindowState& dialog, bool active, int bottom) {
  DimBelow();
  // The inner size used when the dialog has no template. The box adds two cells each way for its
  // border and is then limited to the grid's width and to `bottom`; controls beyond that are
  // clipped.
  int innerWidth = 40;
  int innerHeight = 10;
  if (dialog.dialogTemplate != nullptr) {
    CellRect size = ToCells({0, 0, dialog.dialogTemplate->cx, dialog.dialogTemplate->cy});
    innerWidth = size.width;
    innerHeight = size.height;
  }
  int width = std::min(innerWidth + 2, grid_.width());
  int height = std::min(innerHeight + 2, bottom);
  int x = (grid_.width() - width) / 2;
  int y = std::max(0, (bottom - height) / 2);
  Box(x, y, width, height, labels_.Converted(dialog.title).text);
  constexpr std::u32string_view kClose = U"[×]";
  int closeX = x + width - 1 - TextWidth(kClose);
  grid_.Put(closeX, y, kClose);
  AddHit(HitKind::DialogClose, {closeX, y, TextWidth(kClose), 1}, 0, active);
  // Set before the controls are drawn, so that a focused control drawn afterwards takes the cursor
  // over.
  if (active) {
    // The dialog's one button while none of its controls has the focus.
    Caret(closeX, y, Clip{0, 0, grid_.width(), grid_.height()});
  }
  // The origin and the clip both lie one cell inside the border, so a control reaching past the
  // dialog's edge cannot overwrite the frame.
  Controls(dialog, x + 1, y + 1, Clip{x + 1, y + 1, x + width - 1, y + height - 1}, active);
}

void Painter::MessageBox(const ui::WindowState& box, bool active, int bottom) {
  DimBelow();
  std::u32string_view marker;
  for (const IconMarker& m : kIconMarkers) {
    if ((box.flags & kIconMask) == m.icon) {
      marker = m.marker;
    }
  }
  std::span<const Button> buttons(kOkButtons);
  // Only the yes/no type gets two buttons; any other type falls back to the single OK button.
  if ((box.flags & 0x0F) == ui::MB_YESNO) {
    buttons = kYesNoButtons;
  }
  int buttonsWidth = 0;
  for (const Button& b : buttons) {
    buttonsWidth += TextWidth(b.label) + 2;
  }
  // The loop adds a gap of two after each button, and the last gap is taken off again. With kana
  // two columns wide, the yes and no buttons take 6 + 2 + 8 = 16 columns.
  buttonsWidth -= 2;
  const int markerWidth = marker.empty() ? 0 : TextWidth(marker) + 1;
  const int maxInner = std::min(grid_.width() - 4, 56);
  std::u32string caption = text::ToUtf32(box.title);
  // Kept in a named variable because `lines` views into it until the box has been drawn.
  const std::u32string text = text::ToUtf32(box.text);
  std::vector<std::u32string_view> lines = Wrap(text, maxInner - 2 - markerWidth);
  int textWidth = 0;
  for (const std::u32string_view line : lines) {
    textWidth = std::max(textWidth, TextWidth(line));
  }
  // The widest of text, buttons and caption decides, plus one blank column on either side. A
  // 20-column text with a 3-column marker and its gap needs 24, so inner is 26 and the box 28
  // wide. Anything beyond maxInner is cut.
  int inner = std::max({markerWidth + textWidth, buttonsWidth, TextWidth(caption) + 6}) + 2;
  inner = std::min(inner, maxInner);
  int width = inner + 2;
  int maxLines = std::max(1, bottom - 5);
  // Lines that do not fit the screen are dropped from the end, so the button row stays visible
  // however long the text is.
  if (static_cast<int>(lines.size()) > maxLines) {
    lines.resize(static_cast<size_t>(maxLines));
  }
  // The five extra rows are the two borders, a blank row above the text, a blank row below it, and
  // the row of buttons.
  int height = static_cast<int>(lines.size()) + 5;
  int x = (grid_.width() - width) / 2;
  int y = std::max(0, (bottom - height) / 2);
  Box(x, y, width, height, caption);
  Clip clip{x + 1, y + 1, x + width - 1, y + height - 1};
  if (!marker.empty()) {
    Text(x + 2, y + 2, marker, kBold, x + 2, x + width - 1, clip);
  }
  for (size_t k = 0; k < lines.size(); ++k) {
    int row = y + 2 + static_cast<int>(k);
    Text(x + 2 + markerWidth, row, lines[k], kPlain, x + 2, x + width - 1, clip);
  }
  int col = x + (width - buttonsWidth) / 2;
  int row = y + height - 2;
  for (size_t k = 0; k < buttons.size(); ++k) {
    int w = TextWidth(buttons[k].label);
    // The first button is the default one, and has the focus.
    Text(col, row, buttons[k].label, k == 0 ? (kReverse | kBold) : kPlain, col, col + w, clip);
    if (k == 0 && active) {
      Caret(col, row, clip);
    }
    AddHit(HitKind::Answer, {col, row, w, 1}, buttons[k].answer, active);
    col += w + 2;
  }
}

void Painter::Controls(const ui::WindowState& window, int originX, int originY, const Clip& clip,
                       bool active) {
  const bool hasFocus = active && view_.focusWindow == window.hwnd;
  for (size_t i = 0; i < window.controls.size(); ++i) {
    const ui::ControlState& control = window.controls[i];
    if (!IsDrawn(control)) {
      continue;
    }
    CellRect r = ToCells(control.rect);
    r.x += originX;
    r.y += originY;
    Control(window, static_cast<int>(i), r, clip,
            hasFocus && view_.focusIndex == static_cast<int>(i), active);
  }
  // The open list is drawn after all the controls so that it covers those beneath it. It belongs
  // to the window with the focus, so other windows skip it.
  if (!hasFocus || view_.openList < 0 ||
      view_.openList >= static_cast<int>(window.controls.size())) {
    return;
  }
  const ui::ControlState& list = window.controls[static_cast<size_t>(view_.openList)];
  if (list.kind != ui::ControlKind::List || !IsDrawn(list)) {
    return;
  }
  CellRect r = ToCells(list.rect);
  r.x += originX;
  r.y += originY;
  DropDown(list, r, clip);
}

void Painter::Control(const ui::WindowState& window, int index, CellRect r, const Clip& clip,
                      bool focused, bool active) {
  const ui::ControlState& c = window.controls[static_cast<size_t>(index)];
  const uint8_t focus = focused ? kReverse : kPlain;
  // A control on no row drawn again still takes its clicks.
  const bool draw = Redrawn(RowsOf(window, index, r));
  switch (c.kind) {
    case ui::ControlKind::Check:
      if (draw) {
        CheckBox(c, r, clip, focus);
      }
      AddHit(HitKind::Control, r, index, active);
      return;
    case ui::ControlKind::Button:
      if (draw) {
        PushButton(c, r, clip, focus);
      }
      AddHit(HitKind::Control, r, index, active);
      return;
    case ui::ControlKind::List:
      if (draw) {
        ListField(c, r, clip, focus);
      }
      AddHit(HitKind::Control, {r.x, r.y, r.width, 1}, index, active);
      return;
    case ui::ControlKind::Edit: {
      const int right = FieldRight(window, index, r);
      if (draw) {
        EditField(c, r, right, clip, focus);
      }
      // The clickable area ends where the field does, so a click on the arrows of an attached
      // up-down does not land on the field.
      AddHit(HitKind::Control, {r.x, r.y, right - r.x, 1}, index, active);
      return;
    }
    case ui::ControlKind::UpDown: {
      const int row = ArrowRow(window, c, r);
      if (draw) {
        UpDownArrows(r, row, clip);
      }
      AddHit(HitKind::SpinUp, {r.x, row, 1, 1}, index, active);
      AddHit(HitKind::SpinDown, {r.x + 1, row, 1, 1}, index, active);
      return;
    }
    case ui::ControlKind::Static:
      if (draw) {
        StaticText(c, r, clip);
      }
      return;
    case ui::ControlKind::Icon:
      if (draw) {
        Icon(c, r, clip);
      }
      return;
  }
}

void Painter::CheckBox(const ui::ControlState& c, CellRect r, const Clip& clip, uint8_t focus) {
  const int right = r.x + r.width;
  Text(r.x, r.y, c.checked ? U"[x] " : U"[ ] ", focus, r.x, right, clip);
  // The mark takes four columns, and the text wraps in what is left, so later lines are indented
  // under the first. Lines beyond the control's height are not shown.
  const std::span<const std::u32string_view> lines = labels_.Wrapped(c.text, r.width - 4);
  for (size_t k = 0; k < lines.size() && static_cast<int>(k) < r.height; ++k) {
    int row = r.y + static_cast<int>(k);
    Text(r.x + 4, row, lines[k], focus, r.x + 4, right, clip);
  }
  if (focus != kPlain) {
    Caret(r.x + 1, r.y, clip);  // on the mark
  }
}

void Painter::PushButton(const ui::ControlState& c, CellRect r, const Clip& clip, uint8_t focus) {
  const int right = r.x + r.width;
  const std::u32string& label = labels_.Converted(c.text).text;
  // A border needs three rows. Lower buttons become a single centred line in brackets: OK in a
  // button 20 columns wide is 6 columns of text and starts 7 columns in.
  if (r.height < 3) {
    const std::u32string text = U"[ " + label + U" ]";
    int w = std::min(TextWidth(text), r.width);
    Text(r.x + (r.width - w) / 2, r.y, text, focus, r.x, right, clip);
    if (focus != kPlain) {
      Caret(r.x + (r.width - w) / 2, r.y, clip);  // on the bracket
    }
    return;
  }
  // The frame is clipped to the button as well as to the window. It is built row by row and
  // written through Text, not Box, so that a partial frame leaves unmarked rows alone.
  Clip inner{std::max(clip.left, r.x), std::max(clip.top, r.y), std::min(clip.right, right),
             std::min(clip.bottom, r.y + r.height)};
  for (int row = r.y; row < r.y + r.height; ++row) {
    std::u32string line;
    for (int col = r.x; col < right; ++col) {
      bool top = row == r.y;
      bool bottom = row == r.y + r.height - 1;
      bool edge = col == r.x || col == right - 1;
      char32_t ch = U' ';
      if (top || bottom) {
        ch = col == r.x ? (top ? U'┌' : U'└') : col == right - 1 ? (top ? U'┐' : U'┘') : U'─';
      } else if (edge) {
        ch = U'│';
      }
      line.push_back(ch);
    }
    Text(r.x, row, line, kPlain, inner.left, inner.right, inner);
  }
  int w = std::min(TextWidth(label), r.width - 4);
  int labelX = r.x + (r.width - w) / 2;
  // The middle row, or the upper of the two middle rows when the height is even: the second row
  // for heights 3 and 4.
  int labelY = r.y + (r.height - 1) / 2;
  // The reversed bar between the side borders goes down before the label, which is then written
  // over it.
  if (focus != kPlain) {
    Text(r.x + 1, labelY, std::u32string(static_cast<size_t>(r.width - 2), U' '), kReverse, r.x + 1,
         right - 1, clip);
  }
  Text(labelX, labelY, label, focus, r.x + 2, right - 2, clip);
  if (focus != kPlain) {
    Caret(labelX, labelY, clip);
  }
}

void Painter::ListField(const ui::ControlState& c, CellRect r, const Clip& clip, uint8_t focus) {
  const int right = r.x + r.width;
  std::u32string_view shown;
  // A selection outside the items, such as none at all, leaves the field blank between its
  // brackets.
  if (c.selection >= 0 && c.selection < static_cast<int>(c.items.size())) {
    shown = labels_.Converted(c.items[static_cast<size_t>(c.selection)]).text;
  }
  Text(r.x, r.y, std::u32string(static_cast<size_t>(r.width), U' '), focus, r.x, right, clip);
  Text(r.x, r.y, U"[", focus, r.x, right, clip);
  // The limit right - 2 keeps a long entry out of the two columns where the arrow and the closing
  // bracket go.
  Text(r.x + 1, r.y, shown, focus, r.x + 1, right - 2, clip);
  Text(right - 2, r.y, U"▼]", focus, r.x, right, clip);
  if (focus != kPlain) {
    Caret(r.x + 1, r.y, clip);  // on the entry shown
  }
}

void Painter::EditField(const ui::ControlState& c, CellRect r, int fieldRight, const Clip& clip,
                        uint8_t focus) {
  // The brackets take two columns. The result can be negative for a very narrow field, which is
  // why the blank text's length below is kept at 0 or more.
  int room = fieldRight - r.x - 2;
  std::u32string text = VisibleEnd(c.text, room);
  // A selected text stands out alone, bold, against a plain field, with the caret on its start;
  // the focus alone reverses the whole field, with the caret at the insertion point.
  const bool selected = focus != kPlain && view_.selected && !text.empty();
  Text(r.x, r.y, U"[", kPlain, r.x, fieldRight, clip);
  Text(r.x + 1, r.y, std::u32string(static_cast<size_t>(std::max(room, 0)), U' '),
       (selected ? kPlain : focus) | kUnderline, r.x + 1, fieldRight - 1, clip);
  int end = r.x + 1 + TextWidth(text);
  Text(r.x + 1, r.y, text, (selected ? kReverse | kBold : focus) | kUnderline, r.x + 1,
       fieldRight - 1, clip);
  Text(fieldRight - 1, r.y, U"]", kPlain, r.x, fieldRight, clip);
  if (focus != kPlain) {
    // When the text fills the field, its end falls on the closing bracket, so the caret is held on
    // the last column before it. This is the one caret drawn as visible; the other controls pass
    // the default, false.
    Caret(selected ? r.x + 1 : std::min(end, fieldRight - 2), r.y, clip, true);
  }
}

void Painter::UpDownArrows(CellRect r, int row, const Clip& clip) {
  Text(r.x, row, U"▲▼", kBold, r.x, r.x + std::max(r.width, 2), clip);
}

void Painter::StaticText(const ui::ControlState& c, CellRect r, const Clip& clip) {
  bool centred = (c.style & 0x0F) == ui::SS_CENTER;
  const std::span<const std::u32string_view> lines = labels_.Wrapped(c.text, r.width);
  for (size_t k = 0; k < lines.size() && static_cast<int>(k) < r.height; ++k) {
    int x = r.x;
    if (centred) {
      // Each line is centred on its own: 7 columns in a width of 20 start 6 columns in. A line
      // wider than the control starts at its left edge.
      x += std::max(0, (r.width - TextWidth(lines[k])) / 2);
    }
    Text(x, r.y + static_cast<int>(k), lines[k], kPlain, r.x, r.x + r.width, clip);
  }
}

void Painter::Icon(const ui::ControlState& c, CellRect r, const Clip& clip) {
  const ui::IconResource* icon = runtime_.module().FindIcon(c.iconId);
  if (icon == nullptr) {
    return;
  }
  for (size_t k = 0; k < icon->rows.size() && static_cast<int>(k) < r.height; ++k) {
    Text(r.x, r.y + static_cast<int>(k), text::ToUtf32(icon->rows[k]), kBold, r.x, r.x + r.width,
         clip);
  }
}

void Painter::DropDown(const ui::ControlState& list, CellRect r, const Clip& clip) {
  const int count = static_cast<int>(list.items.size());
  if (count == 0) {
    return;  // a list without entries opens to nothing
  }
  // The open list is as tall as the template's drop-down height allows, and the screen.
  int wanted = std::max(1, std::min(count, r.height - 1));
  int below = clip.bottom - (r.y + 1) - 2;
  int above = r.y - clip.top - 2;
  int rows = std::min(wanted, std::max(below, 1));
  int top = r.y + 1;
  // The list opens upwards only if it does not fit below and there is more room above. With the
  // page area from row 2 to 22, the field on row 18 and 8 entries wanted, `below` is 1 and `above`
  // is 14, so the box takes rows 8 to 17, right above the field.
  if (below < wanted && above > below) {
    rows = std::min(wanted, above);
    top = r.y - rows - 2;
  }
  // Reached when the list opens upwards but not even one entry fits between the borders there.
  if (rows < 1) {
    return;
  }
  Box(r.x, top, r.width, rows + 2, U"");
  int first = 0;
  if (list.selection >= rows) {
    // Scrolls just far enough to show the selection on the last row: with 10 entries, 8 rows and
    // entry 9 selected, `first` is 2. The second bound keeps the list from scrolling past its last
    // entry.
    first = std::min(list.selection - rows + 1, count - rows);
  }
  for (int k = 0; k < rows && first + k < count; ++k) {
    int entry = first + k;
    int row = top + 1 + k;
    bool selected = entry == list.selection;
    uint8_t attr = selected ? kReverse : kPlain;
    grid_.Fill(r.x + 1, row, r.width - 2, 1, U' ', attr);
    grid_.Put(r.x + 1, row, selected ? U">" : U" ", attr, r.x + 1, r.x + r.width - 1);
    grid_.Put(r.x + 2, row, text::ToUtf32(list.items[static_cast<size_t>(entry)]), attr, r.x + 2,
              r.x + r.width - 1);
    if (selected) {
      // The box is written without regard to `clip`, so the cursor is limited only by the grid
      // here.
      Caret(r.x + 2, row, Clip{0, 0, grid_.width(), grid_.height()});
    }
    frame_.hits.push_back(Hit{HitKind::ListEntry, {r.x + 1, row, r.width - 2, 1}, entry});
  }
  if (first > 0) {
    grid_.Put(r.x + r.width - 2, top, U"▲");
  }
  if (first + rows < count) {
    grid_.Put(r.x + r.width - 2, top + rows + 1, U"▼");
  }
}

void Painter::TaskBar(ui::Hwnd titled, int row) {
  grid_.Fill(0, row, grid_.width(), 1, U' ', kReverse);
  int col = grid_.Put(0, row, kStartButton, kReverse | kBold);
  if (titled != ui::kNoWindow) {
    grid_.Put(col + 1, row, labels_.Converted(State(titled).title).text, kReverse);
  }
}

int Painter::Help(int bottom) {
  DimBelow();
  const std::span<const HelpEntry> entries = HelpEntries();
  const int width = std::min(grid_.width() - 4, 76);
  int keyWidth = 0;
  for (const HelpEntry& e : entries) {
    keyWidth = std::max(keyWidth, TextWidth(e.keys));
  }
  // Each key on the left, what it does wrapped beside it.
  struct Line {
    std::u32string_view keys;
    std::u32string_view effect;
  };
  std::vector<Line> lines;
  for (const HelpEntry& e : entries) {
    // Beside the keys and the effect, a row holds two borders, a blank inside each, and two
    // columns between them, six in all. A box 76 wide with 16 columns of keys leaves 54 for the
    // effect.
    const std::vector<std::u32string_view> wrapped = Wrap(e.effect, width - 2 - keyWidth - 4);
    for (size_t k = 0; k < wrapped.size(); ++k) {
      // Only an entry's first line names its keys; the lines that continue it have an empty key
      // column.
      lines.push_back({k == 0 ? e.keys : std::u32string_view{}, wrapped[k]});
    }
  }
  // Over the page area: the caption and the tabs still say where the keys act.
  const int count = static_cast<int>(lines.size());
  const int height = std::min(count + 2, bottom - kPageTop);
  const int rows = height - 2;
  // The requested scroll position may lie past the end, for instance after the screen grew. With
  // 30 lines and 18 rows the last valid top is 12. The clamped value is returned, so the frame
  // reports what is really shown.
  const int top = std::clamp(view_.helpTop, 0, std::max(0, count - rows));
  const int x = (grid_.width() - width) / 2;
  const int y = kPageTop + (bottom - kPageTop - height) / 2;
  Box(x, y, width, height, kHelpTitle);
  const Clip clip{x + 1, y + 1, x + width - 1, y + height - 1};
  for (int k = 0; k < rows && top + k < count; ++k) {
    const Line& line = lines[static_cast<size_t>(top + k)];
    Text(x + 2, y + 1 + k, line.keys, kBold, x + 2, x + 2 + keyWidth, clip);
    Text(x + 4 + keyWidth, y + 1 + k, line.effect, kPlain, x + 4 + keyWidth, x + width - 2, clip);
  }
  if (top > 0) {
    grid_.Put(x + width - 2, y, U"▲");
  }
  if (top + rows < count) {
    grid_.Put(x + width - 2, y + height - 1, U"▼");
  }
  Caret(x + 2, y + 1, clip);
  return top;
}

KeyContext Painter::Keys() {
  const ui::Hwnd active = runtime_.ActiveWindow();
  // With the help box open or no active window, neither the window's kind nor its controls count,
  // so neutral values are passed.
  if (view_.help || active == ui::kNoWindow) {
    return KeysAt(view_, ui::WindowKind::Plain, 0, nullptr);
  }
  const ui::WindowState& window = State(active);
  const ui::Hwnd focused = view_.focusWindow;
  return KeysAt(view_, window.kind, window.flags,
                focused == ui::kNoWindow ? nullptr : &State(focused).controls);
}

void Painter::KeyLine(int row, const KeyContext& keys) {
  // The front-end's own line, dim so that it does not read as part of a page.
  grid_.Fill(0, row, grid_.width(), 1, U' ', kDim);
  // The qualified name is needed: inside the class, KeyLine alone would find this member function
  // and not the one that composes the text.
  grid_.Put(1, row, terminal::KeyLine(keys, grid_.width() - 2), kDim, 0, grid_.width());
}

}  // namespace

CellRect ToCells(const ui::Rect& rect) {
  // Nearest cell, halves up; dialog units are never negative on a page.
  auto column = [](int du) { return (du + 1) / 2; };
  auto row = [](int du) { return (du + 4) / 8; };
  int x = column(rect.x);
  int y = row(rect.y);
  // The far edge is rounded and the near edge subtracted, instead of rounding the width itself, so
  // controls that touch in dialog units touch in cells. A control at x 7 with width 50 covers
  // columns 4 to 28, and one starting at 57 begins at column 29. Thin controls still get one cell.
  int width = std::max(1, column(rect.x + rect.width) - x);
  int height = std::max(1, row(rect.y + rect.height) - y);
  return {x, y, width, height};
}

bool IsDrawn(const ui::ControlState& control) {
  // A control at a negative position counts as not drawn even if it is marked visible. IsTabStop
  // builds on this, so such a control is no tab stop either.
  return control.visible && control.rect.x >= 0 && control.rect.y >= 0;
}

bool IsTabStop(const ui::ControlState& control) {
  return IsDrawn(control) && (control.style & ui::WS_TABSTOP) != 0;
}

// Returns the first up-down that names the control as its buddy, or -1. It does not ask whether
// the up-down is drawn.
int UpDownOf(const std::vector<ui::ControlState>& controls, int index) {
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind == ui::ControlKind::UpDown && controls[i].buddyIndex == index) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Empties the whole cache once it has grown to kMost entries. This invalidates every Line
// reference and wrapped span handed out, so it may run only between frames, never while a Painter
// is at work.
void Labels::Forget() {
  if (count_ >= kMost) {
    labels_.clear();
    count_ = 0;
  }
}

Labels::Label& Labels::Find(const std::u16string& text) {
  auto [found, made] = labels_.try_emplace(text);
  Label& label = found->second;
  if (!made) {
    return label;
  }
  // Texts and wrapped versions both count towards the limit that Forget checks, since one text can
  // be wrapped at several widths.
  ++count_;
  label.line.text = text::ToUtf32(text);
  label.line.width = TextWidth(label.line.text);
  return label;
}

const Labels::Line& Labels::Converted(const std::u16string& text) { return Find(text).line; }

std::span<const std::u32string_view> Labels::Wrapped(const std::u16string& text, int width) {
  // The wrapped lines view into this label's converted text, which is set once when the label is
  // made and must neither change nor move afterwards.
  Label& label = Find(text);
  for (const auto& [known, lines] : label.wrapped) {
    if (known == width) {
      return lines;
    }
  }
  ++count_;
  // The span outlives the vector's moves when a later width is added: it views the lines' heap.
  return label.wrapped.emplace_back(width, Wrap(label.line.text, width)).second;
}

namespace {

// The frame from scratch; with `record`, what it was drawn from is recorded there.
Frame Paint(const ui::Runtime& runtime, const ViewState& view, Grid& grid, Labels& labels,
            WindowStates& states, Canvas::Drawn* record) {
  Frame frame;
  labels.Forget();
  grid.Clear();
  // Cleared before anything can return early, so a frame that is too small or not fit for reuse
  // leaves no old record behind for Reusable to accept.
  if (record != nullptr) {
    *record = Canvas::Drawn{};
  }
  if (grid.width() < kMinWidth || grid.height() < kMinHeight) {
    frame.tooSmall = true;
    grid.Put(0, 0,
             text::ToUtf32("画面を " + std::to_string(kMinWidth) + "x" +
                           std::to_string(kMinHeight) + " 以上に広げてください"));
    return frame;
  }
  Painter painter(runtime, view, grid, frame, labels, states, record);
  std::vector<ui::Hwnd> stack = runtime.WindowStack();
  const bool keyLine = HasKeyLine(grid.height());
  // From the states this frame draws, not copied out of the runtime again.
  const bool taskBar = std::ranges::none_of(
      stack, [&](ui::Hwnd hwnd) { return painter.State(hwnd).shell.HidesTaskBar(); });
  // On a grid of 24 rows with a key line, the key line is row 23 and the task bar row 22. `bottom`
  // is exclusive: 22 with the task bar, 23 without it, when the windows gain its row.
  const int taskRow = grid.height() - (keyLine ? 2 : 1);
  const int bottom = taskBar ? taskRow : taskRow + 1;
  const ui::Hwnd active = runtime.ActiveWindow();
  ui::Hwnd titled = ui::kNoWindow;
  for (ui::Hwnd hwnd : stack) {
    // The task bar names the first window in stack order that has a title, which is the lowest one
    // and not the one on top.
    if (titled == ui::kNoWindow && !painter.State(hwnd).title.empty()) {
      titled = hwnd;
    }
    frame.hits.clear();  // only the topmost window takes clicks
    painter.Window(hwnd, hwnd == active, bottom);
  }
  if (taskBar) {
    painter.TaskBar(titled, taskRow);
  }
  if (view.help) {
    frame.hits.clear();  // nothing under the help box takes clicks
    frame.helpTop = painter.Help(bottom);
  }
  const KeyContext keys = painter.Keys();
  if (keyLine) {
    painter.KeyLine(grid.height() - 1, keys);
  }
  // Help boxes and open lists cover rows that the looks know nothing of, so such a frame is not
  // recorded for reuse. The checks below limit reuse further to an active sheet with a valid page.
  if (record == nullptr || view.help || view.openList >= 0 || active == ui::kNoWindow) {
    return frame;
  }
  const ui::WindowState& sheet = painter.State(active);
  if (sheet.kind != ui::WindowKind::Sheet || sheet.currentPage < 0 ||
      sheet.currentPage >= static_cast<int>(sheet.pages.size()) ||
      sheet.pages[static_cast<size_t>(sheet.currentPage)] == ui::kNoWindow) {
    return frame;
  }
  record->reusable = true;
  record->stack = std::move(stack);
  for (ui::Hwnd hwnd : record->stack) {
    // Stored in stack order, since Reusable compares revisions and windows by the same index.
    record->revisions.push_back(painter.State(hwnd).revision);
  }
  record->page = sheet.pages[static_cast<size_t>(sheet.currentPage)];
  const ui::WindowState& page = painter.State(record->page);
  record->pageRevision = page.revision;
  record->bottom = bottom;
  record->keys = keys;
  record->looks = LooksOf(page, view, bottom);
  return frame;
}

}  // namespace

Frame Render(const ui::Runtime& runtime, const ViewState& view, Grid& grid, Labels& labels,
             WindowStates& states) {
  return Paint(runtime, view, grid, labels, states, nullptr);
}

// Inspects a window fully the first time and afterwards updates the kept state in place, so the
// returned reference stays with the same entry from frame to frame.
const ui::WindowState& WindowStates::Get(const ui::Runtime& runtime, ui::Hwnd hwnd) {
  auto [it, made] = states_.try_emplace(hwnd);
  if (made) {
    it->second = runtime.Inspect(hwnd);
  } else {
    runtime.Update(hwnd, it->second);
  }
  return it->second;
}

// Drops the states of windows that no longer exist. References from Get to those entries end here,
// so it belongs between frames.
void WindowStates::Prune(const ui::Runtime& runtime) {
  std::erase_if(states_, [&](const auto& entry) { return !runtime.IsWindow(entry.first); });
}

Frame Canvas::Draw(const ui::Runtime& runtime, const ViewState& view, int width, int height,
                   Labels& labels, WindowStates& states) {
  if (grid_.width() != width || grid_.height() != height) {
    grid_ = Grid(width, height);
    // The new grid is empty, so nothing recorded about the old one can be built upon, and the next
    // frame is drawn in full.
    last_.reusable = false;
  }
  if (const ui::WindowState* page = Reusable(runtime, view, states)) {
    return Again(runtime, view, labels, states, *page);
  }
  return Paint(runtime, view, grid_, labels, states, &last_);
}

const ui::WindowState* Canvas::Reusable(const ui::Runtime& runtime, const ViewState& view,
                                        WindowStates& states) const {
  // Tested before any window state is fetched. The same windows in the same order are required,
  // because a window opened, closed or moved in the stack can change what covers the page.
  if (!last_.reusable || view.help || view.openList >= 0 || runtime.WindowStack() != last_.stack) {
    return nullptr;
  }
  for (size_t i = 0; i < last_.stack.size(); ++i) {
    const uint64_t revision = states.Get(runtime, last_.stack[i]).revision;
    if (revision == 0 || revision != last_.revisions[i]) {
      return nullptr;  // the caption, the tabs, the task bar or another page
    }
  }
  const ui::WindowState& page = states.Get(runtime, last_.page);
  // The number of controls has to match because Again pairs new and old looks by index. The
  // returned pointer leads into `states` and holds for the frame about to be drawn.
  if (page.revision == 0 || page.revision != last_.pageRevision ||
      page.controls.size() != last_.looks.size()) {
    return nullptr;
  }
  return &page;
}

Frame Canvas::Again(const ui::Runtime& runtime, const ViewState& view, Labels& labels,
                    WindowStates& states, const ui::WindowState& page) {
  Frame frame;
  labels.Forget();
  std::vector<Look> looks = LooksOf(page, view, last_.bottom);
  rows_.assign(static_cast<size_t>(grid_.height()), 0);
  auto mark = [&](size_t i) {
    // Both the old and the new rows are marked: the old ones to wipe what the control left behind,
    // the new ones to draw it. A control that moved from row 5 to row 7 marks both.
    for (const Look* look : {&looks[i], &last_.looks[i]}) {
      std::fill(rows_.begin() + look->top, rows_.begin() + look->bottom, 1);
    }
  };
  // The focused control is always drawn again: the cursor stands on the tabs until it places it
  // there.
  const std::vector<ui::ControlState>& controls = page.controls;
  for (size_t i = 0; i < looks.size(); ++i) {
    if (looks[i].focused) {
      mark(i);
    }
    if (Unchanged(looks[i], last_.looks[i])) {
      continue;
    }
    mark(i);
    // A field is as wide as its up-down's place leaves it, shown or not.
    if (controls[i].kind == ui::ControlKind::UpDown && controls[i].buddyIndex >= 0 &&
        controls[i].buddyIndex < static_cast<int>(controls.size())) {
      mark(static_cast<size_t>(controls[i].buddyIndex));
    }
  }
  // The focused control moves the cursor again while the page is drawn. If no control does, it
  // stays on the current tab instead of where the previous frame left it.
  grid_.SetCursor(last_.tabCursor);
  for (int y = 0; y < grid_.height(); ++y) {
    if (rows_[static_cast<size_t>(y)] != 0) {
      // Rows are cleared whole, so unchanged controls sharing a row with a changed one vanish too.
      // Painter::Control brings them back, because it asks about rows and not about the control's
      // own change.
      grid_.ClearRow(y);
    }
  }
  Painter painter(runtime, view, grid_, frame, labels, states, nullptr, &rows_);
  // The caption's and tabs' hits come from the record; drawing the page then appends those of its
  // controls in the same order as a full frame does.
  frame.hits = last_.sheetHits;
  painter.Page(page, true, last_.bottom);
  const KeyContext keys = painter.Keys();
  // The key line lies below the page area and is never among the marked rows, so it has its own
  // comparison and is rewritten only when the keys differ.
  if (HasKeyLine(grid_.height()) && !(keys == last_.keys)) {
    const int row = grid_.height() - 1;
    grid_.ClearRow(row);
    painter.KeyLine(row, keys);
  }
  last_.keys = keys;
  // The next partial frame compares against this one, so the looks and keys move on. The stack,
  // the revisions and the sheet's hits stay, because Reusable has just found them unchanged.
  last_.looks = std::move(looks);
  return frame;
}

}  // namespace terminal
