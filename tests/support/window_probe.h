#pragma once
// Looking at another process's top-level window from a test: finding it,
// waiting for a state with a deadline, reading its place and title.

#include <windows.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

// The host's window class.
inline constexpr wchar_t kHostWindowClass[] = L"PLOVREN_RUNNER_WIN32_WINDOW";
// The product's window title.
inline constexpr wchar_t kProductTitle[] = L"\u5c9a\u77f3AI\u52a9\u624b";

// Makes this process see physical pixels, as the DPI-aware host does;
// otherwise Wine would report the host's window in scaled coordinates.
void BecomeDpiAware();
// The DPI of the display as this (DPI-aware) process sees it.
int DisplayDpi();

// The top-level window of class `class_name` owned by process `process_id`, or null.
HWND FindTopLevelWindow(DWORD process_id, const wchar_t* class_name);

std::wstring WindowTitle(HWND window);

struct WindowBox {
  int x, y, width, height;
  bool operator==(const WindowBox&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const WindowBox& box) {
  return out << "(" << box.x << ", " << box.y << ") " << box.width << " x " << box.height;
}
// GetWindowRect as origin and size.
WindowBox OuterBox(HWND window);
// The client area's size (origin 0, 0).
WindowBox ClientBox(HWND window);
// GetWindowRect of a child, relative to its parent's client area.
WindowBox ChildBox(HWND child);

// Another process's window offers no event for "now it exists" or "now it
// has its final title", so these states are polled: every 10 ms until the
// deadline. True when `ready` held in time.
template <typename Ready>
bool PollUntil(Ready ready, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The host window of process `process_id` once it has the product's title
// and the outer size `width` x `height` (looked at every 10 ms); null when
// `timeout` passes first.
HWND WaitForProductWindow(DWORD process_id, int width, int height, std::chrono::milliseconds timeout);
