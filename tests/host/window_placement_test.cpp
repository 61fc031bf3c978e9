// The host's top-level window on a display at the DPI this run's Wine prefix
// is set to (HOST_EXPECT_DPI, 96 when unset): its first place and size are
// the logical (10, 10) 1280 x 720 scaled by DPI / 96 and truncated; the
// engine's view fills its client area and follows a resize; closing it ends
// the process with exit code 0. The application code is a stub that leaves
// the window alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "child_process.h"
#include "host_layout.h"
#include "window_probe.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Placement {
  int dpi;
  WindowBox first;
};

// Written out rather than computed, so that rounding instead of truncating
// (12.5 -> 13 at 120 DPI, 17.5 -> 18 at 168 DPI) shows.
constexpr Placement kPlacements[] = {
    {96, {10, 10, 1280, 720}},
    {120, {12, 12, 1600, 900}},
    {144, {15, 15, 1920, 1080}},
    {168, {17, 17, 2240, 1260}},
};

int ExpectedDpi() {
  const char* value = std::getenv("HOST_EXPECT_DPI");
  return value && *value ? std::atoi(value) : 96;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(HostWindow, FirstPlacedAtScaledOriginAndSizeAndClosesWithZero) {
  BecomeDpiAware();
  const int dpi = ExpectedDpi();
  const Placement* placement = nullptr;
  for (const auto& p : kPlacements)
    if (p.dpi == dpi) placement = &p;
  ASSERT_NE(placement, nullptr) << "no expected placement for " << dpi << " DPI";
  ASSERT_EQ(DisplayDpi(), dpi) << "the Wine prefix of this run is not set to " << dpi << " DPI";

  const HostLayout layout =
      LayOutHost(L"stub_" + std::to_wstring(dpi), OutputFolder() / L"host_stub" / L"app.so", Assets::kLeaveOut);
  ASSERT_EQ(layout.error, "");
  ChildProcess host(layout.executable.wstring(), layout.command_line());
  ASSERT_TRUE(host.started()) << host.start_error();

  HWND window = nullptr;
  const bool appeared = PollUntil(
      [&] {
        window = FindTopLevelWindow(host.id(), kHostWindowClass);
        return window != nullptr || !host.running();
      },
      seconds(60));
  // Read at once: this is the place the window was created at.
  const WindowBox first = window ? OuterBox(window) : WindowBox{};
  ASSERT_TRUE(appeared && window) << "no window of class PLOVREN_RUNNER_WIN32_WINDOW appeared";
  std::printf("%d DPI: window after %.2f s at %d,%d size %dx%d\n", dpi, SecondsSince(host.start_time()), first.x,
              first.y, first.width, first.height);

  EXPECT_EQ(first, placement->first);
  EXPECT_EQ(WindowTitle(window), L"korvel_ai_hid_plugin");

  // The window may have been found while it was still being created: the
  // engine's view becomes its content right after that.
  HWND view = nullptr;
  ASSERT_TRUE(PollUntil(
      [&] {
        view = GetWindow(window, GW_CHILD);
        return view != nullptr && IsWindowVisible(window);
      },
      seconds(10)))
      << "the window was not shown with content";
  std::printf("%d DPI: shown with content after %.2f s\n", dpi, SecondsSince(host.start_time()));
  EXPECT_EQ(OuterBox(window), placement->first) << "the window moved after its creation";

  // The view covers the whole client area, also after the window is made
  // smaller (well inside the screen, which the window at 168 DPI is larger than).
  EXPECT_EQ(ChildBox(view), ClientBox(window));
  const WindowBox smaller{first.x, first.y, 900, 600};
  SetWindowPos(window, nullptr, 0, 0, smaller.width, smaller.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(OuterBox(window), smaller);
  EXPECT_TRUE(PollUntil([&] { return ChildBox(view) == ClientBox(window); }, seconds(5)))
      << "view " << ChildBox(view) << ", client area " << ClientBox(window);

  const auto closing = std::chrono::steady_clock::now();
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.WaitForExit(seconds(30))) << "the host did not end after WM_CLOSE";
  std::printf("%d DPI: ended %.2f s after WM_CLOSE\n", dpi, SecondsSince(closing));
  EXPECT_EQ(host.exit_code(), 0u) << "standard error: " << host.errors();
}

}  // namespace
