// The real property sheet of the tool over the fake driver, photographed: each of the eight pages,
// the save question and the calibration dialog, as BMP files in %SKV_SCREENS_DIR%.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_sheet.h"
#include "pages/others.h"
#include "platform/ui/win32/windows_api.h"
#include "resources/resources.h"
#include "tests/pages/session_fixture.h"

namespace {

// The screen under the window, as the user sees it, in a 24-bit BMP.
bool Photograph(HWND window, const std::string& path) {
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const int stride = ((width * 3) + 3) & ~3;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  bool written = false;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
              std::fwrite(bits, static_cast<size_t>(stride * height), 1, out) == 1;
    std::fclose(out);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

// Paints the window now and gives Wine time to hand the pixels to the X server. Only paint
// messages are taken: the runtime's input timer would run the next steps first.
void Settle(HWND window) {
  for (int i = 0; i < 5; ++i) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
      DispatchMessageW(&msg);
    }
    Sleep(40);
  }
}

}  // namespace

TEST(Screens, EveryPageTheSaveQuestionAndTheCalibrationDialog) {
  const char* folder = std::getenv("SKV_SCREENS_DIR");
  ASSERT_NE(folder, nullptr) << "SKV_SCREENS_DIR names the folder of the pictures";
  test_support::SessionFixture f;
  // The active window: the sheet, the calibration dialog or the save question.
  auto shoot = [folder](const std::string& name) {
    return [folder, name](ui::Runtime&) {
      HWND window = GetForegroundWindow();
      Settle(window);
      EXPECT_TRUE(Photograph(window, std::string(folder) + "\\" + name + ".bmp")) << name;
    };
  };
  const char* names[] = {"1-read-codes",
                         "2-code-options",
                         "3-scanner-operation",
                         "4-scanner-operation-2",
                         "5-read-notification",
                         "6-read-keys",
                         "7-others",
                         "8-version"};
  for (int page = 0; page < 8; ++page) {
    f.frontEnd.ThenInput([page](ui::Runtime& rt) { return rt.InputTab(page); });
    f.frontEnd.Then(shoot(names[page]));
  }
  f.frontEnd.ThenInput([](ui::Runtime& rt) { return rt.InputTab(6); })
      .ThenInput(
          [](ui::Runtime& rt) { return rt.InputClick(resources::others::kCalibrationButton); })
      .Then(shoot("10-calibration"))
      .ThenInput([](ui::Runtime& rt) { return rt.InputClose(); })
      .ThenInput([](ui::Runtime& rt) { return rt.InputOk(); })
      .Then(shoot("9-save-question"))
      .ThenAnswer(IDNO);
  EXPECT_EQ(app::RunSheet(f.session), 0);
}
