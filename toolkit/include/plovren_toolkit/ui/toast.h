#pragma once
// The toast facility: short notices at the top centre of the window, in a
// dark rounded box (radius 5, black at 90 %). A notice fades in over 200 ms,
// stays 2 s, then fades out over 200 ms; the timeline starts with the first
// frame after show(). A notice asked for while another is visible replaces
// it at once, without a fade. The host layer is installed above every
// screen by the frame builder that frame_builder() returns.

#include <chrono>
#include <optional>
#include <string>

#include "plovren_toolkit/ui/app_settings.h"
#include "plovren_toolkit/ui/toast_settings.h"

namespace plovren::ui {

class Toast {
 public:
  static constexpr FrameTime kFadeIn = std::chrono::milliseconds(200);
  static constexpr FrameTime kVisible = std::chrono::seconds(2);
  static constexpr FrameTime kFadeOut = std::chrono::milliseconds(200);
  static constexpr float kRadius = 5;
  static constexpr Color kBoxColor{0xE6000000};  // black at 90 %
  static constexpr float kTopOffset = 48;        // logical pixels from the top

  // The shared settings record.
  static ToastSettings& settings();
  // Shows text with the current settings; returns at once.
  static void show(std::string text);
  // Returns the builder that puts the toast layer above the child.
  static FrameBuilder frame_builder();

  // The notice on screen: its text, opacity at the latest frame, and its box
  // in window coordinates (after the latest layout). Nothing when none.
  static std::optional<std::string> current_text();
  static float current_opacity();
  static std::optional<Rect> current_box();
  // Removes any notice at once (tests, a frame going away).
  static void clear();
};

}  // namespace plovren::ui
