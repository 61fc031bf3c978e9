#pragma once
// Ten-shade colour swatches from one base colour.

#include "plovren/geometry.h"
#include "plovren_toolkit/ui/color_swatch.h"

class MaterialColorUtil {
 public:
  // Shades 50…400 move each channel towards 255, 500 is the base, 600…900
  // move towards 0; the primary value is the base colour itself.
  static plovren::ui::ColorSwatch createMaterialColor(plovren::Color color);
};
