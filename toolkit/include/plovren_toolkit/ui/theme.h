#pragma once
// Colours and the default text style of the application, derived from one
// primary swatch.

#include "plovren/text.h"
#include "plovren_toolkit/ui/color_swatch.h"

namespace plovren::ui {

// system: follow the operating system's light/dark setting.
enum class ThemeMode { system, light, dark };

struct Theme {
  ColorSwatch primary_swatch;
  Color primary_color;        // the swatch's primary value
  Color primary_color_light;  // shade 100
  Color primary_color_dark;   // shade 700
  Color scaffold_background{0xFFFAFAFA};
  TextStyle text_style;  // what texts inherit: size 14, black, regular

  static Theme from_swatch(const ColorSwatch& swatch);
};

}  // namespace plovren::ui
