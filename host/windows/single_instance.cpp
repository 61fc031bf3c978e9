#include "single_instance.h"

#include <string_view>
#include <thread>

namespace {

// Local\: the session's namespace, so another user's session has its own copy.
constexpr wchar_t kMutexName[] = L"Local\\korvel_ai_hid_plugin.single_instance";
constexpr wchar_t kWindowClassName[] = L"PLOVREN_RUNNER_WIN32_WINDOW";
constexpr wchar_t kMarkProperty[] = L"korvel_ai_hid_plugin.running_copy";

BOOL CALLBACK FindMarkedWindow(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  if (GetClassNameW(window, name, 64) && std::wstring_view(name) == kWindowClassName &&
      GetPropW(window, kMarkProperty)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

SingleInstance::SingleInstance() {
  mutex_ = CreateMutexW(nullptr, FALSE, kMutexName);
  first_ = !(mutex_ && GetLastError() == ERROR_ALREADY_EXISTS);
}

SingleInstance::~SingleInstance() {
  if (mutex_) CloseHandle(mutex_);
}

void MarkRunningCopyWindow(HWND window) { SetPropW(window, kMarkProperty, reinterpret_cast<HANDLE>(1)); }

HWND FindRunningCopyWindow(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    HWND found = nullptr;
    EnumWindows(FindMarkedWindow, reinterpret_cast<LPARAM>(&found));
    if (found || std::chrono::steady_clock::now() >= deadline) return found;
    // Another process's window offers no event to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void BringForward(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process) AllowSetForegroundWindow(process);
  // Asynchronous: a first copy that does not answer its messages must not
  // hold this one up.
  if (IsIconic(window))
    ShowWindowAsync(window, SW_RESTORE);
  else if (!IsWindowVisible(window))
    ShowWindowAsync(window, SW_SHOW);
  SetForegroundWindow(window);
}
