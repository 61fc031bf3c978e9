/*
 * Turns design units into sizes for the current window by multiplying with the ScreenAdapter
 * factors at call time. CommonText::of gets its font size through CommonTextStyle::customStyle, so
 * a text element and a bare style of the same size scale alike.
 */
#include "common_library/common/common_component.h"

#include "plovren_toolkit/ui/screen_adapter.h"
#include "plovren_toolkit/ui/sized_box.h"
#include "plovren_toolkit/ui/text.h"

using plovren::ui::ScreenAdapter;

double SizeAdapter::width(double v) { return v * ScreenAdapter::width_factor(); }

double SizeAdapter::height(double v) { return v * ScreenAdapter::width_factor(); }

double SizeAdapter::size(double v) { return v * ScreenAdapter::width_factor(); }

double SizeAdapter::textSize() { return 20 * ScreenAdapter::text_factor(); }

plovren::TextStyle CommonTextStyle::customStyle(std::optional<int> fontWeight, plovren::Color color, int fontSize) {
  plovren::TextStyle style;
  style.color = color;
  // A font size of 15 at a text factor of 1.5 gives 22.5; the product is formed as a double and
  // only then narrowed.
  style.font_size = static_cast<float>(double(fontSize) * ScreenAdapter::text_factor());
  if (fontWeight) style.weight = *fontWeight;
  return style;
}

plovren::ui::ElementPtr CommonText::of(std::string text, int fontSize, plovren::Color color,
                                       std::optional<int> fontWeight) {
  return std::make_shared<plovren::ui::Text>(std::move(text), CommonTextStyle::customStyle(fontWeight, color, fontSize),
                                             2);
}

// Follows the height factor, unlike SizeAdapter::height, so the two differ whenever the height and
// width factors do.
plovren::ui::ElementPtr CommonSpace::ofHeight(int h) {
  return std::make_shared<plovren::ui::SizedBox>(std::nullopt,
                                                 static_cast<float>(double(h) * ScreenAdapter::height_factor()));
}
