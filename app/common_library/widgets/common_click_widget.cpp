/*
 * Builds the button from three nested elements: an outer box with the fill and scaled size, a tap
 * area running onClick, and an inner box with the border around the child.
 */
#include "common_library/widgets/common_click_widget.h"

#include <cassert>

#include "common_library/common/common_component.h"
#include "plovren_toolkit/ui/box.h"
#include "plovren_toolkit/ui/tap_area.h"

using namespace plovren::ui;

ElementPtr CustomClickWidget::build() const {
  // With NDEBUG defined this check disappears, so callers must set both beforehand.
  assert(onClick && child && "CustomClickWidget needs onClick and child");
  float w = static_cast<float>(SizeAdapter::width(width));
  float h = static_cast<float>(SizeAdapter::height(height));
  float r = static_cast<float>(SizeAdapter::width(radius));
  BoxDecoration border{plovren::Color(0), borderColor.value_or(color), static_cast<float>(borderWidth.value_or(0)), r};
  auto inner = std::make_shared<Box>(border, child);
  auto tap = std::make_shared<TapArea>(onClick, r, inner);
  // The outer box is the filled, flat surface the ink is drawn on.
  return std::make_shared<Box>(BoxDecoration{color, plovren::Color(0), 0, r}, tap, w, h);
}
