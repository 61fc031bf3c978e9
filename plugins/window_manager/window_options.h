#pragma once
// The options that waitUntilReadyToShow applies, as the channel carries them:
//   {"size": {"width": w, "height": h}, "center": bool,
//    "minimumSize": {...}, "maximumSize": {...}, "skipTaskbar": bool,
//    "title": string, "titleBarStyle": "normal" | "hidden"}
// Every key is optional; an absent key leaves that property as it is. Keys
// this side does not know (always on top, full screen, background colour)
// are ignored, so that newer callers still work.

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace plovren_plugins::window_manager {

// Logical pixels (1/96 inch); each platform converts to its own pixels.
struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

enum class TitleBarStyle { normal, hidden };

struct WindowOptions {
  std::optional<LogicalSize> size;
  bool center = false;
  std::optional<LogicalSize> minimum_size;
  std::optional<LogicalSize> maximum_size;
  std::optional<bool> skip_taskbar;
  std::optional<std::string> title;
  std::optional<TitleBarStyle> title_bar_style;
};

// Checks the whole object before anything is applied, so that a bad option
// leaves the window untouched. Throws std::invalid_argument naming the key.
// null is the empty option set.
WindowOptions parse_window_options(const nlohmann::json& json);

}  // namespace plovren_plugins::window_manager
