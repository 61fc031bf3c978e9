#include "primary_screen.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xlib.h>
#endif

namespace plovren_plugins::screen_info {

#ifdef _WIN32

std::optional<ScreenSize> primary_screen_size() {
  // The primary monitor is the one that holds the origin of the desktop.
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return ScreenSize{info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top};
}

#else

std::optional<ScreenSize> primary_screen_size() {
  // A connection of our own: the host's display connection belongs to its
  // event loop, and one short query does not justify sharing it.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  int screen = DefaultScreen(display);
  ScreenSize size{DisplayWidth(display, screen), DisplayHeight(display, screen)};
  XCloseDisplay(display);
  return size;
}

#endif

}  // namespace plovren_plugins::screen_info
