/*
 * Small value types that store only position, size or packed channels; edges, emptiness and single
 * channels are worked out from those fields on each call.
 */
#pragma once
// Logical-pixel geometry and colours shared by the canvas, views and toolkit.

#include <algorithm>
#include <cstdint>

namespace plovren {

struct Point {
  float x = 0, y = 0;
};

struct Size {
  float width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  // Right and bottom edges are outside, so rectangles sharing an edge never both claim a point on
  // it.
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
  bool empty() const { return width <= 0 || height <= 0; }
  Rect intersect(const Rect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Without overlap the size clamps to 0: spans 0 to 10 and 20 to 30 give l = 20, r = 10, width
    // 0, so empty() holds.
    return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour as 0xAARRGGBB (straight, not premultiplied).
struct Color {
  // The default is fully transparent black.
  std::uint32_t argb = 0;
  constexpr Color() = default;
  constexpr explicit Color(std::uint32_t value) : argb(value) {}
  constexpr std::uint8_t alpha() const { return argb >> 24; }
  constexpr std::uint8_t red() const { return (argb >> 16) & 0xFF; }
  constexpr std::uint8_t green() const { return (argb >> 8) & 0xFF; }
  constexpr std::uint8_t blue() const { return argb & 0xFF; }
  // Widened before the shift, since a promoted int would reach its sign bit from 0x80 up.
  constexpr Color with_alpha(std::uint8_t a) const { return Color((argb & 0x00FFFFFF) | (std::uint32_t(a) << 24)); }
  friend constexpr bool operator==(Color, Color) = default;
};

}  // namespace plovren
