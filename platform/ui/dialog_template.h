#pragma once
// Dialog templates, string and icon resources as a module carries them. Positions and sizes are
// in dialog units. The constants are our own, with the values the terminal's platform uses.

#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

// Window and control styles.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t DS_SETFONT = 0x00000040;
inline constexpr uint32_t WS_EX_CAPTIONOKBTN = 0x80000000;
inline constexpr uint32_t BS_PUSHBUTTON = 0x0000;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
inline constexpr uint32_t BS_MULTILINE = 0x2000;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t SS_LEFT = 0x0000;
inline constexpr uint32_t SS_CENTER = 0x0001;
inline constexpr uint32_t SS_ICON = 0x0003;
inline constexpr uint32_t SS_NOPREFIX = 0x0080;
inline constexpr uint32_t UDS_SETBUDDYINT = 0x0002;
inline constexpr uint32_t UDS_ALIGNRIGHT = 0x0004;
inline constexpr uint32_t UDS_AUTOBUDDY = 0x0010;
inline constexpr uint32_t UDS_ARROWKEYS = 0x0020;

inline constexpr int16_t kNoControlId = -1;

enum class ControlKind : uint8_t { Check, Button, List, Edit, UpDown, Static, Icon };

struct ControlTemplate {
  int16_t id;  // kNoControlId for controls the code never addresses
  ControlKind kind;
  std::u16string_view text;
  int16_t x, y, cx, cy;  // for a list, cy is the height of the open drop-down
  uint32_t style;
  int16_t iconId = 0;  // ControlKind::Icon only
};

struct DialogTemplate {
  int16_t id;
  std::u16string_view caption;
  int16_t cx, cy;
  uint32_t style;
  uint32_t exStyle;
  std::u16string_view font;
  int16_t pointSize;
  std::span<const ControlTemplate> controls;  // in template order
};

struct StringResource {
  int16_t id;
  std::u16string_view text;
};

// A small picture drawn with characters, one string per row, each row `width` cells wide.
struct IconResource {
  int16_t id;
  int16_t width, height;
  std::span<const std::u16string_view> rows;
};

// What a module instance gives access to: its dialog templates, string table and icons.
struct Module {
  std::span<const DialogTemplate> dialogs;
  std::span<const StringResource> strings;
  std::span<const IconResource> icons;

  const DialogTemplate* FindDialog(int id) const;
  const IconResource* FindIcon(int id) const;
  // The string, or an empty view when the table has none.
  std::u16string_view FindString(int id) const;
  // Copies string `id` into buffer, truncated to size - 1 units and NUL-terminated; returns the
  // number of units copied (0 when there is no such string or size is 0).
  int LoadString(int id, char16_t* buffer, int size) const;
};

}  // namespace ui
