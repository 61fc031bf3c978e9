#pragma once
// Layout constraints: the range of sizes a parent allows a child, in logical
// pixels. An unbounded maximum is infinity.

#include <algorithm>
#include <limits>

#include "plovren/geometry.h"

namespace plovren::ui {

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

struct Constraints {
  float min_width = 0, max_width = kUnbounded;
  float min_height = 0, max_height = kUnbounded;

  static Constraints tight(Size size) { return {size.width, size.width, size.height, size.height}; }
  static Constraints loose(Size size) { return {0, size.width, 0, size.height}; }

  bool bounded_width() const { return max_width < kUnbounded; }
  bool bounded_height() const { return max_height < kUnbounded; }
  Constraints loosen() const { return {0, max_width, 0, max_height}; }
  // The largest allowed size; unbounded sides give the minimum instead.
  Size biggest() const { return {bounded_width() ? max_width : min_width, bounded_height() ? max_height : min_height}; }
  Size constrain(Size size) const {
    return {std::clamp(size.width, min_width, std::max(min_width, max_width)),
            std::clamp(size.height, min_height, std::max(min_height, max_height))};
  }
  // Narrows to the given width/height (each clamped into the allowed range).
  Constraints tighten_width(float width) const {
    float w = std::clamp(width, min_width, std::max(min_width, max_width));
    return {w, w, min_height, max_height};
  }
  Constraints tighten_height(float height) const {
    float h = std::clamp(height, min_height, std::max(min_height, max_height));
    return {min_width, max_width, h, h};
  }
  // Shrinks every side by the given amounts (padding, borders).
  Constraints deflate(float horizontal, float vertical) const {
    float min_w = std::max(0.f, min_width - horizontal), min_h = std::max(0.f, min_height - vertical);
    return {min_w, std::max(min_w, max_width - horizontal), min_h, std::max(min_h, max_height - vertical)};
  }
};

}  // namespace plovren::ui
