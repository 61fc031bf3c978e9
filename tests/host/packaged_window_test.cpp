// The host with the real application code, laid out as the Windows package
// is (executable, DLLs, data\app.so, data\plovren_assets): the window ends
// up with the application's title and its fixed outer size of 729 x 540 on a
// 96 DPI display, centred on the primary display's work area, refuses other
// sizes, and closing it ends the process with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "child_process.h"
#include "host_layout.h"
#include "window_probe.h"

namespace {

using std::chrono::seconds;

constexpr wchar_t kAppTitle[] = L"\u5c9a\u77f3AI\u52a9\u624b";
constexpr int kWidth = 729;
constexpr int kHeight = 540;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PackagedHost, WindowTakesTheApplicationsOptionsAndClosesWithZero) {
  const auto app_library = OutputFolder() / L"data" / L"app.so";
  if (!std::filesystem::exists(app_library))
    GTEST_SKIP() << "the application library " << app_library.string() << " is not built (no target app yet)";
  BecomeDpiAware();
  ASSERT_EQ(DisplayDpi(), 96) << "the sizes below are for a 96 DPI display";

  const HostLayout layout = LayOutHost(L"package", app_library, Assets::kCopy);
  ASSERT_EQ(layout.error, "");
  ChildProcess host(layout.executable.wstring(), layout.command_line());
  ASSERT_TRUE(host.started()) << host.start_error();

  HWND window = nullptr;
  ASSERT_TRUE(PollUntil(
                  [&] {
                    window = FindTopLevelWindow(host.id(), kHostWindowClass);
                    return window != nullptr || !host.running();
                  },
                  seconds(60)) &&
              window)
      << "no window of class PLOVREN_RUNNER_WIN32_WINDOW appeared";
  std::printf("window after %.2f s\n", SecondsSince(host.start_time()));

  // The application sets its options from its own thread some time after
  // the window exists.
  const bool settled = PollUntil(
      [&] {
        const WindowBox box = OuterBox(window);
        return WindowTitle(window) == kAppTitle && box.width == kWidth && box.height == kHeight;
      },
      seconds(20));
  const WindowBox box = OuterBox(window);
  EXPECT_TRUE(settled) << "title and size did not settle; the window is at " << box;
  std::printf("title and size after %.2f s: %d,%d size %dx%d\n", SecondsSince(host.start_time()), box.x, box.y,
              box.width, box.height);
  EXPECT_EQ(WindowTitle(window), kAppTitle);

  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const int centred_x = work.left + (work.right - work.left - kWidth) / 2;
  const int centred_y = work.top + (work.bottom - work.top - kHeight) / 2;
  // Halving an odd leftover may go either way.
  EXPECT_NEAR(box.x, centred_x, 1) << "work area " << work.left << "," << work.top << "-" << work.right << ","
                                   << work.bottom;
  EXPECT_NEAR(box.y, centred_y, 1);

  // A larger and a smaller size, as a drag of the border would ask for.
  for (const auto& [width, height] : {std::pair{1000, 700}, std::pair{400, 300}}) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const WindowBox after = OuterBox(window);
    EXPECT_EQ(after.width, kWidth) << "asked for " << width << " x " << height;
    EXPECT_EQ(after.height, kHeight) << "asked for " << width << " x " << height;
  }

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.WaitForExit(seconds(30))) << "the host did not end after WM_CLOSE";
  EXPECT_EQ(host.exit_code(), 0u) << "standard error: " << host.errors();
  // An optimised build says nothing but the localisation's one line; page
  // traces and other diagnostics are for development builds.
  const std::string out = host.output();
  EXPECT_TRUE(out == "\xE7\xB2\x98\xE8\xB4\xB4\n" || out == "\xE7\xB2\x98\xE8\xB4\xB4\r\n")
      << "standard output: " << out;
}

}  // namespace
