#pragma once
// Draws the runtime's windows into a grid: the sheet's caption and tab rows and its current page,
// dialogs and message boxes as boxes over it, and the task bar. A page is laid out at 2 dialog
// units per column and 8 per row. Also says what lies under each clickable cell.

#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/terminal/grid.h"
#include "platform/ui/terminal/key_map.h"
#include "platform/ui/ui.h"

namespace terminal {

// The smallest screen that holds a page with the sheet's rows and the task bar, and the largest
// dialog (the calibration dialog) with its frame; the one place these numbers are stated.
inline constexpr int kMinWidth = 70;
inline constexpr int kMinHeight = 22;

// A rectangle of cells.
struct CellRect {
  int x, y, width, height;
  bool operator==(const CellRect&) const = default;
};

// Dialog units to cells, each edge rounded to the nearest cell; never less than one cell.
CellRect ToCells(const ui::Rect& rect);

// Whether a control is drawn: it is visible and stands on its window, not moved off it to a
// negative corner such as (-1, -1).
bool IsDrawn(const ui::ControlState& control);
// Whether a control takes the focus: drawn, and a tab stop.
bool IsTabStop(const ui::ControlState& control);
// The up-down control attached to field `index`, or -1.
int UpDownOf(const std::vector<ui::ControlState>& controls, int index);

enum class HitKind : uint8_t {
  Control,   // value: control index
  SpinUp,    // value: up-down control index
  SpinDown,  // value: up-down control index
  Tab,       // value: page index
  SheetOk,
  SheetClose,
  DialogClose,
  Answer,     // value: IDOK, IDYES or IDNO
  ListEntry,  // value: entry position of the open list
};

struct Hit {
  HitKind kind;
  CellRect cells;
  int value = 0;
};

// What the front-end adds to the runtime's state.
struct ViewState {
  ui::Hwnd focusWindow = ui::kNoWindow;  // the dialog or page whose control has the focus
  int focusIndex = -1;                   // index into its controls
  bool selected = false;                 // the focused field's whole text is selected
  int openList = -1;                     // index of the list whose drop-down is open
  bool help = false;                     // the help box is open over everything
  int helpTop = 0;                       // its first line shown
};

struct Frame {
  bool tooSmall = false;
  std::vector<Hit> hits;  // of the active window only, in drawing order: the last one wins
  int helpTop = 0;        // the help box's first line shown, kept within its lines
};

// Labels as drawn, kept from frame to frame: a label is converted, measured and wrapped once,
// not at every frame that shows it.
class Labels {
 public:
  // Room for as many as are kept, so that the first frames do not grow the table label by label.
  Labels() { labels_.reserve(kMost); }
  struct Line {
    std::u32string text;
    int width = 0;
  };
  // What these return stays valid until the next Forget.
  const Line& Converted(const std::u16string& text);
  std::span<const std::u32string_view> Wrapped(const std::u16string& text, int width);
  // Drops them all once there are many, between frames.
  void Forget();

 private:
  struct Label {
    Line line;
    // By width, views of `line.text`: a label is mostly wrapped at one width, found in a look.
    std::vector<std::pair<int, std::vector<std::u32string_view>>> wrapped;
  };
  Label& Find(const std::u16string& text);
  // Labels are few, but a text that changes as it is shown would add one entry at each change.
  static constexpr size_t kMost = 512;
  std::unordered_map<std::u16string, Label> labels_;
  size_t count_ = 0;  // labels and wraps kept
};

// Window states kept from look to look: a window is copied out of the runtime once, and after
// that only what changed in it (Runtime::Update).
class WindowStates {
 public:
  // Stays valid until Prune drops it; brought up to date in place by the next Get.
  const ui::WindowState& Get(const ui::Runtime& runtime, ui::Hwnd hwnd);
  // Drops the states of windows that are gone.
  void Prune(const ui::Runtime& runtime);

 private:
  std::map<ui::Hwnd, ui::WindowState> states_;
};

// Draws the screen into `grid` from scratch.
Frame Render(const ui::Runtime& runtime, const ViewState& view, Grid& grid, Labels& labels,
             WindowStates& states);

// The frame drawn last, kept: while the sheet stays the active window on the same page, the next
// frame draws again only the rows of the controls whose state or focus changed (and of the
// focused one, which places the cursor), and the key line when its keys did. What it then holds
// equals what Render draws from scratch.
class Canvas {
 public:
  Frame Draw(const ui::Runtime& runtime, const ViewState& view, int width, int height,
             Labels& labels, WindowStates& states);
  const Grid& grid() const { return grid_; }

  // How a page's control was drawn: rows [top, bottom) of the page area, none when hidden.
  struct Look {
    uint64_t revision = 0;
    bool focused = false;
    int top = 0;
    int bottom = 0;
    bool operator==(const Look&) const = default;
  };
  // What the last frame was drawn from, where the next may draw over it.
  struct Drawn {
    bool reusable = false;  // the sheet was active, with no help box and no open list
    std::vector<ui::Hwnd> stack;
    std::vector<uint64_t> revisions;  // of the windows of the stack
    ui::Hwnd page = ui::kNoWindow;
    uint64_t pageRevision = 0;
    int bottom = 0;              // of the page area
    std::vector<Hit> sheetHits;  // the caption's and the tabs', before the page's
    Grid::Cursor tabCursor;      // the cursor as the tabs left it
    KeyContext keys;
    std::vector<Look> looks;  // of the page's controls
  };

 private:
  // The current page, when the next frame may be drawn over the last one.
  const ui::WindowState* Reusable(const ui::Runtime& runtime, const ViewState& view,
                                  WindowStates& states) const;
  Frame Again(const ui::Runtime& runtime, const ViewState& view, Labels& labels,
              WindowStates& states, const ui::WindowState& page);

  Grid grid_{0, 0};
  Drawn last_;
  std::vector<uint8_t> rows_;  // the rows drawn again
};

// Where the sheet's page area starts.
inline constexpr int kPageTop = 2;

// Whether a screen of this height has a row below the sheet for the key line.
inline constexpr bool HasKeyLine(int height) { return height > kMinHeight; }

}  // namespace terminal
