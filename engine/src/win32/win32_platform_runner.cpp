#include "win32_platform_runner.h"

namespace plovren {

namespace {
constexpr UINT kRunQueued = WM_APP + 0x51;
constexpr wchar_t kClassName[] = L"PlovrenPlatformTaskWindow";
}  // namespace

Win32PlatformRunner::Win32PlatformRunner()
    // A failed PostMessage (a full message queue) loses only a wake-up: the
    // work stays queued for the next one. Without the window the work waits
    // for the destructor.
    : queue_([this] {
        if (window_) PostMessageW(window_, kRunQueued, 0, 0);
      }) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClassName;
  RegisterClassW(&window_class);  // a second registration fails harmlessly
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
}

Win32PlatformRunner::~Win32PlatformRunner() {
  queue_.run_queued();
  if (window_) DestroyWindow(window_);
}

void Win32PlatformRunner::post(std::function<void()> fn) { queue_.post(std::move(fn)); }

LRESULT CALLBACK Win32PlatformRunner::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == kRunQueued) {
    if (auto* self = reinterpret_cast<Win32PlatformRunner*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
      self->queue_.run_queued();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace plovren
