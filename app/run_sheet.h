#pragma once
// The property sheet of eight pages, built and run once per run from the host window.

#include <array>
#include <cstdint>

#include "pages/session.h"
#include "platform/ui/ui.h"

namespace app {

inline constexpr int kPageCount = 8;
inline constexpr uint32_t kPageSpecSize = 40;
inline constexpr uint32_t kSheetHeaderSize = 40;
inline constexpr uint32_t kSheetFlags =
    ui::PSH_MAXIMIZE | ui::PSH_USECALLBACK | ui::PSH_PROPSHEETPAGE | ui::PSH_USEICONID;
static_assert(kSheetFlags == 0x210C);
inline constexpr intptr_t kSheetVersion = 526;

inline constexpr char16_t kLoadFailed[] = u"設定内容の読み込みに失敗しました";

using PageTable = std::array<ui::PageSpec, kPageCount>;

// The page table of one run of the sheet.
PageTable MakePageTable(pages::Session& session);

// The sheet callback: the pre-create style change and the version answer.
intptr_t SheetCallback(ui::Hwnd sheet, uint32_t message, intptr_t param);

// Discovers the capabilities and runs the sheet until it closes: 0, or 1 without a sheet when
// discovery failed.
int RunSheet(pages::Session& session);

}  // namespace app
