// The script front-end on any script, over a sheet of the tool's own page templates whose pages
// fill a list and a number field and open message boxes, so that every command has something to
// act on. Whatever the lines, the sheet ends when the input does (the fuzzer's time-out
// catches one that does not).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/script/script_front_end.h"
#include "resources/resources.h"
#include "tests/support/sheet_pages.h"

namespace {

ui::WindowProc Page(ui::Runtime& runtime, int templateId) {
  return [&runtime, templateId](ui::Hwnd page, uint32_t message, uintptr_t wParam,
                                intptr_t) -> intptr_t {
    if (message == ui::WM_INITDIALOG && templateId == resources::kScannerOperationTemplate) {
      runtime.ListAppend(page, 1032, u"単発読み");
      runtime.ListAppend(page, 1032, u"連続読み");
      runtime.SetUpDownRange(page, 1059, 0, 9);
    }
    if (message == ui::WM_COMMAND && ui::HighWord(wParam) == ui::BN_CLICKED &&
        templateId == resources::kOthersTemplate) {
      runtime.MessageBox(page, u"保存しますか？", u"確認", ui::MB_YESNO);
    }
    return 0;
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  ui::Runtime runtime{resources::SkvsetModule()};
  script::ScriptFrontEnd frontEnd{in, out, err};
  runtime.SetFrontEnd(&frontEnd);

  std::vector<ui::PageSpec> pages;
  for (int id : {105, 104, 106, 107, 110, 111, 108, 109}) {
    pages.push_back(test_support::PageOf(resources::SkvsetModule(), id, Page(runtime, id)));
  }
  test_support::RunSheetOf(runtime, pages);
  return 0;
}
