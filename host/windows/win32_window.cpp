#include "win32_window.h"

#include "plovren/plovren_windows.h"

namespace {

constexpr const wchar_t kWindowClassName[] = L"PLOVREN_RUNNER_WIN32_WINDOW";
constexpr int kIconResource = 101;

// Touched only on the main thread.
int g_live_window_count = 0;

struct WindowClassState {
  bool registered = false;
};

WindowClassState& ClassState() {
  static auto* state = new WindowClassState();  // made on first use, never released
  return *state;
}

void RegisterWindowClass() {
  WNDCLASSW window_class{};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = Win32Window::WindowProcedure;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = 0;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(kIconResource));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = nullptr;
  window_class.lpszMenuName = nullptr;
  window_class.lpszClassName = kWindowClassName;
  RegisterClassW(&window_class);  // a failure shows up as a failed CreateWindowExW
  ClassState().registered = true;
}

void UnregisterWindowClass() {
  UnregisterClassW(kWindowClassName, nullptr);
  ClassState().registered = false;
}

// Non-client areas follow the monitor's DPI on systems that can do it; the
// call does not exist on older ones.
void EnableNonClientScaling(HWND window) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32) return;
  using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(window);
  FreeLibrary(user32);
}

int Scale(int value, double factor) { return static_cast<int>(value * factor); }

}  // namespace

Win32Window::Win32Window() { ++g_live_window_count; }

Win32Window::~Win32Window() {
  --g_live_window_count;
  Teardown();
}

int Win32Window::LiveWindowCount() { return g_live_window_count; }

bool Win32Window::Open(const std::wstring& title, int x, int y, int width, int height) {
  Teardown();
  if (!ClassState().registered) RegisterWindowClass();

  const POINT origin{static_cast<LONG>(x), static_cast<LONG>(y)};
  HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
  const double scale = PlovrenDesktopGetDpiForMonitor(monitor) / 96.0;

  HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, Scale(x, scale),
                                Scale(y, scale), Scale(width, scale), Scale(height, scale), nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (!window) return false;
  return AfterCreate();
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableNonClientScaling(window);
    if (self) self->window_handle_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    return self->HandleMessage(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      window_handle_ = nullptr;
      Teardown();
      if (quit_when_closed_) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      auto* suggested = reinterpret_cast<RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE: {
      // A minimised window reports a 0 x 0 client area, but it is not an
      // empty window: the content keeps its size (and the application its
      // pages and its service) until the window is restored.
      if (wparam == SIZE_MINIMIZED) return 0;
      RECT rect = ClientBounds();
      if (content_handle_)
        MoveWindow(content_handle_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
      return 0;
    }
    case WM_ACTIVATE:
      if (content_handle_) SetFocus(content_handle_);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeTeardown() {}

void Win32Window::Teardown() {
  BeforeTeardown();
  if (window_handle_) {
    DestroyWindow(window_handle_);
    window_handle_ = nullptr;
  }
  if (g_live_window_count == 0) UnregisterWindowClass();
}

void Win32Window::SetContent(HWND content) {
  content_handle_ = content;
  SetParent(content, window_handle_);
  RECT rect = ClientBounds();
  MoveWindow(content, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  SetFocus(content);
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed) { quit_when_closed_ = quit_when_closed; }

RECT Win32Window::ClientBounds() const {
  RECT rect{};
  GetClientRect(window_handle_, &rect);
  return rect;
}
