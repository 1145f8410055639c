#pragma once
// The apply step every editing page runs on PSN_APPLY: the one save question per run, then the
// page's own hooks and the save of the whole record.

#include <cstdint>
#include <functional>

#include "pages/session.h"
#include "pages/shared_page.h"
#include "platform/ui/ui.h"

namespace pages {

inline constexpr char16_t kSaveQuestion[] = u"ini ファイルを保存しますか？";
inline constexpr char16_t kDriverCaption[] = u"スキャナ設定";
inline constexpr char16_t kSaveFailed[] = u"設定内容の書き込みに失敗しました";

// A page's part in the apply step; an empty function is a hook the page does not have.
struct PageHooks {
  std::function<void()> readBack;
  std::function<bool()> validate;
  std::function<bool()> maySave;
};

// The full step of an editing page: Allow, or Stay when the page refuses or the save fails.
Answer RunApplyStep(Session& session, ui::Hwnd page, const PageHooks& hooks);

// The step of a page that edits nothing itself: it may ask the question but never saves.
Answer RunShortApplyStep(Session& session, ui::Hwnd page);

}  // namespace pages
