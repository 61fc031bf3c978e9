#pragma once
// The rounded push button. Sizes are design units scaled by the width
// factor (the height too); the border width is in logical pixels, unscaled.
// Every tap runs onClick once, at once; there is no disabled state (callers
// leave the button out instead).
//
//   CustomClickWidget{.onClick = start, .child = label, .color = blue}.build()

#include <functional>
#include <optional>

#include "plovren/geometry.h"
#include "plovren_toolkit/ui/element.h"

struct CustomClickWidget {
  std::function<void()> onClick;
  plovren::ui::ElementPtr child;  // drawn inside; callers pass a centred label
  double radius = 10;
  double width = 254;
  double height = 70;
  plovren::Color color;
  std::optional<plovren::Color> borderColor = std::nullopt;  // absent: the fill colour
  std::optional<double> borderWidth = std::nullopt;          // absent: 0

  plovren::ui::ElementPtr build() const;
};
