/*
 * Derives a theme from one swatch, using its primary colour where shade 100 or 700 is missing; the
 * remaining fields keep their defaults.
 */
#include "plovren_toolkit/ui/theme.h"

namespace plovren::ui {

Theme Theme::from_swatch(const ColorSwatch& swatch) {
  Theme theme;
  theme.primary_swatch = swatch;
  theme.primary_color = swatch.primary;
  theme.primary_color_light = swatch.shade(100).value_or(swatch.primary);
  theme.primary_color_dark = swatch.shade(700).value_or(swatch.primary);
  return theme;
}

}  // namespace plovren::ui
