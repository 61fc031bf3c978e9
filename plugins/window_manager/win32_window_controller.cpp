// The Win32 side of the window manager. Sizes are logical pixels scaled by
// the window's DPI; the host is per-monitor DPI aware, so everything the
// window APIs take and give here is in physical pixels.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "window_controller.h"

namespace plovren_plugins::window_manager {
namespace {

// MDT_EFFECTIVE_DPI of shcore's GetDpiForMonitor (shellscalingapi.h is not
// available for a Windows 7 target).
constexpr int kEffectiveDpi = 0;
constexpr UINT kDefaultDpi = 96;  // 100 %

template <class Fn>
Fn lookup(const wchar_t* module_name, const char* name, bool load) {
  HMODULE module = load ? LoadLibraryW(module_name) : GetModuleHandleW(module_name);
  if (!module) return nullptr;
  // Through void* so that the cast between function types draws no warning.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// GetDpiForWindow exists from Windows 10 1607, shcore's GetDpiForMonitor from
// 8.1; Windows 7 has only the system DPI. Each is looked up once; shcore stays
// loaded for the life of the process.
UINT window_dpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static auto get_dpi_for_window = lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow", false);
  static auto get_dpi_for_monitor = lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
  if (get_dpi_for_window) {
    if (UINT dpi = get_dpi_for_window(window)) return dpi;
  }
  if (get_dpi_for_monitor) {
    UINT x = 0, y = 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(get_dpi_for_monitor(monitor, kEffectiveDpi, &x, &y)) && x) return x;
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

double scale_of(HWND window) { return window_dpi(window) / static_cast<double>(kDefaultDpi); }

// Truncated like the host's own window geometry, so that the same logical
// size gives the same physical size on both sides.
int to_physical(double logical, double scale) { return static_cast<int>(logical * scale); }

POINT to_physical(LogicalSize size, double scale) {
  return {to_physical(size.width, scale), to_physical(size.height, scale)};
}

std::wstring to_wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

constexpr UINT kKeepPlace = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

class Win32WindowController : public WindowController {
 public:
  explicit Win32WindowController(PlovrenPluginRegistrarRef registrar) : registrar_(registrar) {
    PlovrenRegistrarAddWindowProcDelegate(registrar, &Win32WindowController::on_window_message, this);
  }

  void check_window() override { window(); }

  void restore() override {
    HWND hwnd = window();
    if (is_full_screen(hwnd)) {
      // Full screen here means a captionless window over its whole monitor:
      // it gets the ordinary overlapped frame back.
      SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_OVERLAPPEDWINDOW);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kKeepPlace | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    }
    // SW_SHOWNOACTIVATE brings a maximised or minimised window back to its
    // normal rectangle; the focus is given later, on request.
    if (IsZoomed(hwnd) || IsIconic(hwnd)) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  }

  void set_size(LogicalSize size) override {
    HWND hwnd = window();
    POINT outer = to_physical(size, scale_of(hwnd));
    SetWindowPos(hwnd, nullptr, 0, 0, outer.x, outer.y, kKeepPlace | SWP_NOMOVE);
  }

  void center() override {
    HWND hwnd = window();
    RECT area{}, frame{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
      area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    GetWindowRect(hwnd, &frame);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = area.left + ((area.right - area.left) - width) / 2;
    int y = area.top + ((area.bottom - area.top) - height) / 2;
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, kKeepPlace | SWP_NOSIZE);
  }

  // The limits are kept in logical pixels and scaled when the system asks,
  // so that they follow the window to a monitor of another DPI.
  void set_minimum_size(LogicalSize size) override {
    window();
    minimum_ = size;
  }

  void set_maximum_size(LogicalSize size) override {
    window();
    maximum_ = size;
  }

  void set_skip_taskbar(bool skip) override {
    HWND hwnd = window();
    // The taskbar lists unowned windows unless they are tool windows; an
    // app window is always listed.
    LONG_PTR ex_style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if (skip)
      ex_style = (ex_style | WS_EX_TOOLWINDOW) & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW);
    else
      ex_style &= ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex_style);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kKeepPlace | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  }

  void set_title(const std::string& utf8) override { SetWindowTextW(window(), to_wide(utf8).c_str()); }

  void set_title_bar_style(TitleBarStyle style) override {
    HWND hwnd = window();
    LONG_PTR window_style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    if (style == TitleBarStyle::normal)
      window_style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    else
      window_style &= ~static_cast<LONG_PTR>(WS_CAPTION);
    SetWindowLongPtrW(hwnd, GWL_STYLE, window_style);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kKeepPlace | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  }

  void show() override {
    HWND hwnd = window();
    ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
  }

  void focus() override {
    HWND hwnd = window();
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    // Activation moves the keyboard focus on: the host gives it to the
    // engine's view when its window becomes active.
    SetForegroundWindow(hwnd);
  }

  LogicalBounds bounds() override {
    HWND hwnd = window();
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    double scale = scale_of(hwnd);
    return {frame.left / scale, frame.top / scale, (frame.right - frame.left) / scale,
            (frame.bottom - frame.top) / scale};
  }

  bool is_resizable() override {
    HWND hwnd = window();
    if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_THICKFRAME)) return false;
    if (!minimum_ || !maximum_) return true;
    double scale = scale_of(hwnd);
    POINT low = to_physical(*minimum_, scale), high = to_physical(*maximum_, scale);
    return low.x != high.x || low.y != high.y;
  }

  bool is_visible() override { return IsWindowVisible(window()) != FALSE; }

  bool is_focused() override { return GetForegroundWindow() == window(); }

 private:
  HWND window() {
    auto hwnd = reinterpret_cast<HWND>(PlovrenRegistrarTopLevelWindow(registrar_));
    if (!hwnd || !IsWindow(hwnd)) throw WindowError("no-window", "the host has no top-level window");
    return hwnd;
  }

  static bool is_full_screen(HWND hwnd) {
    if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION) return false;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT frame{};
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor) || !GetWindowRect(hwnd, &frame))
      return false;
    return EqualRect(&frame, &monitor.rcMonitor) != FALSE;
  }

  // WM_GETMINMAXINFO bounds every size change of the window, whether from a
  // drag of the border, SetWindowPos or maximising.
  static int on_window_message(intptr_t hwnd, uint32_t message, uintptr_t, intptr_t lparam, intptr_t* result,
                               void* user_data) {
    if (message != WM_GETMINMAXINFO) return 0;
    auto* self = static_cast<Win32WindowController*>(user_data);
    if (!self->minimum_ && !self->maximum_) return 0;
    if (hwnd != PlovrenRegistrarTopLevelWindow(self->registrar_)) return 0;
    auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
    double scale = scale_of(reinterpret_cast<HWND>(hwnd));
    if (self->minimum_) info->ptMinTrackSize = to_physical(*self->minimum_, scale);
    if (self->maximum_) {
      info->ptMaxTrackSize = to_physical(*self->maximum_, scale);
      // A maximised window takes ptMaxSize; it must not exceed the limit either.
      info->ptMaxSize.x = std::min(info->ptMaxSize.x, info->ptMaxTrackSize.x);
      info->ptMaxSize.y = std::min(info->ptMaxSize.y, info->ptMaxTrackSize.y);
    }
    *result = 0;
    return 1;
  }

  PlovrenPluginRegistrarRef registrar_;
  std::optional<LogicalSize> minimum_;
  std::optional<LogicalSize> maximum_;
};

}  // namespace

std::unique_ptr<WindowController> make_window_controller(PlovrenPluginRegistrarRef registrar) {
  return std::make_unique<Win32WindowController>(registrar);
}

}  // namespace plovren_plugins::window_manager
