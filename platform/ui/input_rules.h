#pragma once
// What input every backend refuses, and the reason it gives (LastInputError), so that a script
// reads the same errors on every runtime.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/dialog_template.h"

namespace ui::input_rules {

inline constexpr std::string_view kNoWindow = "no window is open";
inline constexpr std::string_view kMessageBoxOpen = "a message box is open";
inline constexpr std::string_view kDisabled = "the window is disabled";
inline constexpr std::string_view kNoDialogOrPage = "no dialog or page is active";
inline constexpr std::string_view kNoSheet = "no property sheet is active";
inline constexpr std::string_view kNoSheetOrDialog = "no property sheet or dialog is active";
inline constexpr std::string_view kNoMessageBox = "no message box is open";
inline constexpr std::string_view kAnswered = "the message box has been answered";
inline constexpr std::string_view kNoDirection = "a spin needs a direction";

std::string NoControl(int id);
// Why control `id`, of kind `actual` and shown or not, cannot take input meant for a control of
// kind `wanted` (a check box takes a button's click); empty when it can.
std::string ControlRefusal(int id, ControlKind actual, bool visible, ControlKind wanted);
std::string NoPosition(int listId, int position);
std::string NoTab(int page);
// Empty for a key code the runtime delivers (0 to 0xFFFF).
std::string KeyRefusal(int keyCode);
// Empty for a text an edit field holds (at most kEditTextLimit units).
std::string TextRefusal(size_t units);
// The box has no button that gives `answer`.
std::string NoButton(int answer);

}  // namespace ui::input_rules
