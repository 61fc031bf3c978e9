#include "win32_platform_runner.h"

namespace plovren {

namespace {
constexpr UINT kRunTask = WM_APP + 0x51;
constexpr wchar_t kClassName[] = L"PlovrenPlatformTaskWindow";
}  // namespace

Win32PlatformRunner::Win32PlatformRunner() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClassName;
  RegisterClassW(&window_class);  // a second registration fails harmlessly
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
}

Win32PlatformRunner::~Win32PlatformRunner() {
  if (!window_) return;
  // Run what is still queued so no closure (and what it owns) leaks.
  MSG message;
  while (PeekMessageW(&message, window_, kRunTask, kRunTask, PM_REMOVE)) DispatchMessageW(&message);
  DestroyWindow(window_);
}

void Win32PlatformRunner::post(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  if (!window_ || !PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(task))) delete task;
}

LRESULT CALLBACK Win32PlatformRunner::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTask) {
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace plovren
