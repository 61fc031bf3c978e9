#include <windows.h>

#include "primary_screen.h"

namespace plovren_plugins::screen_info {

std::optional<ScreenSize> primary_screen_size() {
  // The primary monitor is the one that holds the origin of the desktop.
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return ScreenSize{info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top};
}

}  // namespace plovren_plugins::screen_info
