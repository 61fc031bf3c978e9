#pragma once
// The toast facility's shared, process-wide settings, kept until written
// again; every notice is shown with the values they had when it was asked for.

#include "plovren/geometry.h"

namespace plovren::ui {

struct ToastSettings {
  Color text_color{0xFFFFFFFF};
  float font_size = 14;  // logical pixels
  // true: pointer events pass through the notice layer to the screen below;
  // false: while a notice is shown the layer takes every pointer event.
  // No dimming mask is drawn either way.
  bool pass_through = true;
  // true: tapping the notice box closes the notice (the box then takes the
  // tap even when other events pass through).
  bool dismiss_on_tap = true;
};

}  // namespace plovren::ui
