#pragma once
// How the maintenance actions tell the user what the driver answered: a box under the driver's
// caption with one OK, the information icon on success and the stop icon on failure.

#include <string_view>

#include "pages/apply_step.h"
#include "platform/ui/ui.h"

namespace pages {

inline constexpr char16_t kSettingFailed[] = u"設定が失敗しました";

inline void ShowDriverResult(ui::Runtime& ui, ui::Hwnd owner, std::u16string_view text,
                             bool succeeded) {
  ui.MessageBox(owner, text, kDriverCaption,
                ui::MB_OK | (succeeded ? ui::MB_ICONASTERISK : ui::MB_ICONHAND));
}

}  // namespace pages
