/*
 * Finds a window of another process by owner and class, then reads its title and geometry with
 * calls that work across processes. WaitForProductWindow combines these reads and repeats them
 * through PollUntil until they all match.
 */
#include "window_probe.h"

void BecomeDpiAware() { SetProcessDPIAware(); }

int DisplayDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

namespace {

struct Search {
  DWORD process_id;
  const wchar_t* class_name;
  HWND found = nullptr;
};

// Returning TRUE makes EnumWindows go on to the next window, FALSE ends it; the result travels
// back through the Search that lparam points to.
BOOL CALLBACK CheckWindow(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process_id) return TRUE;
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) && std::wstring(name) == search->class_name) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindTopLevelWindow(DWORD process_id, const wchar_t* class_name) {
  Search search{process_id, class_name};
  EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring WindowTitle(HWND window) {
  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  return std::wstring(title, length > 0 ? length : 0);
}

WindowBox OuterBox(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

WindowBox ClientBox(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return {0, 0, rect.right, rect.bottom};
}

WindowBox ChildBox(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // A RECT is passed as two points, so both corners move from screen to parent coordinates in one
  // call and the size below stays right.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

HWND WaitForProductWindow(DWORD process_id, int width, int height, std::chrono::milliseconds timeout) {
  HWND window = nullptr;
  const bool found = PollUntil(
      [&] {
        window = FindTopLevelWindow(process_id, kHostWindowClass);
        return window && WindowTitle(window) == kProductTitle && OuterBox(window).width == width &&
               OuterBox(window).height == height;
      },
      timeout);
  // After a timeout, window may still hold a handle whose title or size never matched, so found
  // decides.
  return found ? window : nullptr;
}
