#pragma once
// Screen-size adaptation: lengths are designed for a canvas of the design
// size and scaled to the window's current logical size. Every factor is
// computed from the current size at each call, never cached, so a screen
// built after a resize gets the new sizes. The application frame sets the
// design size and keeps the window size current.

#include "plovren/geometry.h"

namespace plovren::ui {

class ScreenAdapter {
 public:
  static void init(Size design_size);
  static bool initialised();
  static void set_window_size(Size size);
  static Size window_size();
  static Size design_size();

  // window width ÷ design width
  static double width_factor();
  // window height ÷ design height
  static double height_factor();
  // Texts follow the width (adaptation to the smaller factor is off).
  static double text_factor();
};

}  // namespace plovren::ui
