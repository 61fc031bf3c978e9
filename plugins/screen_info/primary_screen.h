#pragma once
// The primary screen's size in physical pixels.

#include <optional>

namespace plovren_plugins::screen_info {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// Windows: the primary monitor's rectangle. Linux: the default screen of the
// X display named by DISPLAY. Absent when there is no screen to ask.
std::optional<ScreenSize> primary_screen_size();

}  // namespace plovren_plugins::screen_info
