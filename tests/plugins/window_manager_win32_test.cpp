// The window-manager plugin on a real Win32 top-level window, the way the
// host runs it: the test thread owns the window and pumps its messages, and
// is also the platform thread on which channel calls run (posted to the
// window as messages); the application side runs on a UI loop thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "channel_fixture.h"
#include "plovren/messenger.h"
#include "plovren/platform_runner.h"
#include "plovren/plugin_registry.h"
#include "plovren/run_until_complete.h"
#include "plovren_toolkit/window_manager.h"
#include "plugin_entries.h"
#include "product_window.h"

#include <windows.h>

namespace {

constexpr UINT kRunPosted = WM_APP + 1;
constexpr wchar_t kClassName[] = L"PLOVREN_PLUGIN_TEST_WINDOW";
using product_window::kTitle;

// The test takes the host's per-monitor DPI awareness (the host has it from
// its manifest), so that window sizes are physical pixels at every DPI.
void become_dpi_aware() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  auto set_context = reinterpret_cast<SetContextFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
  if (!set_context || !set_context(per_monitor_v2)) SetProcessDPIAware();
}

UINT display_dpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

// Logical to physical as the plugin does it: truncated.
int scaled(int logical, UINT dpi) { return static_cast<int>(logical * (dpi / 96.0)); }

struct Win32WindowManager : testing::Test {
  // Work for the window's thread comes as a window message, so that channel
  // calls and window messages are handled by one loop on one thread.
  plovren::QueuePlatformRunner platform{[this] { PostMessageW(window, kRunPosted, 0, 0); }};
  plovren::EventLoop ui;
  plovren::Messenger messenger{ui, platform};
  plovren::PluginRegistry registry{messenger};
  HWND window = nullptr;

  // Like the host: the plugins see every top-level message first.
  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    auto* self = reinterpret_cast<Win32WindowManager*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
      std::intptr_t result = 0;
      if (self->registry.dispatch_window_message(reinterpret_cast<std::intptr_t>(hwnd), message, wparam, lparam,
                                                 &result))
        return result;
      if (message == kRunPosted) {
        self->platform.run_queued();
        return 0;
      }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  void SetUp() override {
    become_dpi_aware();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&window_class);
    // Where and how big the host opens its window, in physical pixels at 96 DPI.
    window = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 1280, 720, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    ASSERT_NE(window, nullptr);
    registry.set_top_level_window(reinterpret_cast<std::intptr_t>(window));
    WindowManagerPluginRegisterWithRegistrar(registry.registrar("window_manager"));
  }

  void TearDown() override {
    if (window) DestroyWindow(window);
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
  }

  // Runs make_task() on a UI loop thread while this thread pumps the window's
  // messages, until the task is done; 10 s at most for the task, 20 s for
  // the pump.
  template <class MakeTask>
  auto run_on_ui(MakeTask make_task) {
    const DWORD pump_thread = GetCurrentThreadId();
    return run_task_on_ui_thread(
        ui, make_task,
        [] {
          const UINT_PTR deadline = SetTimer(nullptr, 0, 20000, nullptr);
          MSG message;
          bool timed_out = false;
          while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.hwnd == nullptr && message.message == WM_TIMER && message.wParam == deadline) {
              timed_out = true;
              break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
          }
          KillTimer(nullptr, deadline);
          return !timed_out;
        },
        [pump_thread] { PostThreadMessageW(pump_thread, WM_QUIT, 0, 0); });
  }

  SIZE outer_size() const {
    RECT frame{};
    GetWindowRect(window, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
  }
};

}  // namespace

TEST_F(Win32WindowManager, StartUpOptionsMakeAFixedCentredTitledWindowThenShowAndFocusIt) {
  // ctest runs this once more in a prefix set to 144 DPI and says so here,
  // so that a prefix that lost its setting cannot pass as the 96 DPI run.
  const UINT dpi = display_dpi();
  if (const char* expected = std::getenv("PLOVREN_EXPECT_DPI")) {
    ASSERT_EQ(dpi, std::strtoul(expected, nullptr, 10));
  }
  const int width = scaled(729, dpi), height = scaled(540, dpi);

  // Maximised first: the options must bring the window back before sizing it.
  ShowWindow(window, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(window));

  const auto seen = run_on_ui([&] { return product_window::start_up(messenger); });

  EXPECT_FALSE(IsZoomed(window));
  SIZE size = outer_size();
  EXPECT_EQ(size.cx, width);
  EXPECT_EQ(size.cy, height);

  RECT area{}, frame{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, area.left + (area.right - area.left - width) / 2);
  EXPECT_EQ(frame.top, area.top + (area.bottom - area.top - height) / 2);
  const double scale = dpi / 96.0;
  EXPECT_NEAR(seen.bounds.x, frame.left / scale, 0.01);
  EXPECT_NEAR(seen.bounds.y, frame.top / scale, 0.01);
  EXPECT_NEAR(seen.bounds.width, width / scale, 0.01);
  EXPECT_NEAR(seen.bounds.height, height / scale, 0.01);

  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::wstring(title), L"岚石AI助手");

  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

  // The limits the system asks for on every resize, a border drag included.
  MINMAXINFO limits{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, width);
  EXPECT_EQ(limits.ptMinTrackSize.y, height);
  EXPECT_EQ(limits.ptMaxTrackSize.x, width);
  EXPECT_EQ(limits.ptMaxTrackSize.y, height);
  EXPECT_FALSE(seen.resizable);
  for (SIZE attempt : {SIZE{width + 171, height + 160}, SIZE{width / 2, height / 2}}) {
    SetWindowPos(window, nullptr, 0, 0, attempt.cx, attempt.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    size = outer_size();
    EXPECT_EQ(size.cx, width) << "after asking for " << attempt.cx << " x " << attempt.cy;
    EXPECT_EQ(size.cy, height) << "after asking for " << attempt.cx << " x " << attempt.cy;
  }

  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_TRUE(seen.visible);
  EXPECT_TRUE(seen.focused);
}

TEST_F(Win32WindowManager, BadOptionsChangeNothingAndAMissingWindowFailsInitialisation) {
  auto code_of = [&](auto request) { return product_window::error_code(*this, request); };
  SIZE before = outer_size();
  plovren::WindowOptions bad = product_window::options();
  bad.minimum_size = plovren::Size{800, 600};  // above the maximum
  EXPECT_EQ(code_of([&](plovren::WindowManager m) { return m.wait_until_ready_to_show(bad); }), "bad-arguments");
  SIZE after = outer_size();
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.cy, before.cy);
  wchar_t title[64] = {};
  EXPECT_EQ(GetWindowTextW(window, title, 64), 0);

  registry.set_top_level_window(0);
  EXPECT_EQ(code_of([](plovren::WindowManager m) { return m.ensure_initialized(); }), "no-window");
}
