#pragma once
// A software canvas over a Bitmap. Coordinates are logical pixels; the canvas
// multiplies them by the view's scale factor (its one place to do so:
// to_physical), so a 1-pixel stroke is 1.5 physical pixels wide at 144 DPI.
// Shapes are anti-aliased. State (translation, clip, opacity, rounded clip) is
// saved and restored as a stack; CanvasSaver does it for a scope.
//
// Pixels are premultiplied (see bitmap.h) and drawing is source-over. Colours
// are given straight (geometry.h) and premultiplied here, with the opacity.

#include <cstdint>
#include <vector>

#include "plovren/bitmap.h"
#include "plovren/geometry.h"
#include "plovren/text.h"

namespace plovren {

class Canvas {
 public:
  Canvas(Bitmap& target, float scale);

  float scale() const { return scale_; }
  Bitmap& target() { return target_; }

  void save();
  void restore();
  void translate(float dx, float dy);
  // Intersects the clip with a rectangle (logical, in current coordinates).
  void clip_rect(const Rect& rect);
  // Multiplies the opacity of everything drawn until restore().
  void set_opacity(float opacity);
  float opacity() const;

  // Logical coordinates in the current state to physical pixels.
  Rect to_physical(const Rect& rect) const;
  Point to_physical(Point point) const;

  // Replaces every pixel inside the clip (no blending, no opacity).
  void clear(Color color);
  void fill_rect(const Rect& rect, Color color);
  // Radius is capped at half the shorter side; radius 0 is a plain rectangle.
  void fill_rounded_rect(const Rect& rect, float radius, Color color);
  // The stroke lies inside rect; width in logical pixels.
  void stroke_rounded_rect(const Rect& rect, float radius, float width, Color color);
  // Draws the whole image scaled into dst with bilinear filtering (shrunk
  // pictures are box-filtered first), times the opacity.
  void draw_image(const Bitmap& image, const Rect& dst);
  // Draws a layout made by Fonts::layout (with this canvas's scale) with its
  // top-left corner at origin; the origin snaps to whole physical pixels.
  void draw_text(const TextLayout& layout, Point origin, Color color);
  // Clips following drawing to a rounded rectangle until restore() (used by
  // ripples inside rounded buttons). One rounded clip is active at a time: a
  // nested one replaces the outer's corners, the outer's bounds still clip.
  void clip_rounded_rect(const Rect& rect, float radius);
  // Fills a circle (ink ripples).
  void fill_circle(Point center, float radius, Color color);

  struct State {
    float dx = 0, dy = 0;  // translation, logical
    Rect clip;             // physical pixels
    float opacity = 1;
    Rect round_clip;  // physical; empty when none
    float round_clip_radius = 0;
  };

 private:
  struct PixelSpan;
  PixelSpan span_of(float left, float top, float right, float bottom) const;
  std::uint32_t source_color(Color color) const;
  bool has_round_clip() const;
  float clip_coverage(int x, int y) const;
  void fill_physical_rect(const Rect& physical, std::uint32_t premultiplied);

  Bitmap& target_;
  float scale_;
  std::vector<State> stack_;
};

class CanvasSaver {
 public:
  explicit CanvasSaver(Canvas& canvas) : canvas_(canvas) { canvas_.save(); }
  ~CanvasSaver() { canvas_.restore(); }
  CanvasSaver(const CanvasSaver&) = delete;
  CanvasSaver& operator=(const CanvasSaver&) = delete;

 private:
  Canvas& canvas_;
};

}  // namespace plovren
