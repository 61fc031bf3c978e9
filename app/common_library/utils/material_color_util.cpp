#include "common_library/utils/material_color_util.h"

#include <cmath>
#include <cstdint>
#include <vector>

plovren::ui::ColorSwatch MaterialColorUtil::createMaterialColor(plovren::Color color) {
  // The strengths are computed as doubles exactly this way (0.1 * 3 is
  // 0.30000000000000004): the shades depend on those last bits.
  std::vector<double> strengths{0.05};
  for (int i = 1; i < 10; ++i) strengths.push_back(0.1 * i);

  const int channels[3] = {color.red(), color.green(), color.blue()};
  plovren::ui::ColorSwatch swatch;
  swatch.primary = color;
  for (double strength : strengths) {
    double d = 0.5 - strength;
    int key = static_cast<int>(std::lround(strength * 1000));
    std::uint32_t shade = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
      int c = channels[i];
      double f = d < 0 ? c : 255 - c;
      // lround rounds halves away from zero, which key 200 depends on.
      int moved = (c + static_cast<int>(std::lround(f * d))) & 0xFF;
      shade |= std::uint32_t(moved) << (16 - 8 * i);
    }
    swatch.shades.emplace_back(key, plovren::Color(shade));
  }
  return swatch;
}
