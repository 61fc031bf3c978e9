#include <X11/Xlib.h>

#include "primary_screen.h"

namespace plovren_plugins::screen_info {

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

}  // namespace plovren_plugins::screen_info
