/*
 * Draws a rounded rectangle with an optional border around an optional child. Layout reserves the
 * border's width on all four sides, and painting goes fill, child, border, so the border covers a
 * child that reaches into it.
 */
#include "plovren_toolkit/ui/box.h"

namespace plovren::ui {

Box::Box(BoxDecoration decoration, ElementPtr child, std::optional<float> width, std::optional<float> height)
    : SingleChildElement(std::move(child)), decoration_(decoration), width_(width), height_(height) {}

Size Box::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  Constraints own = constraints;
  if (width_) own = own.tighten_width(*width_);
  if (height_) own = own.tighten_height(*height_);
  if (!child_) return own.biggest();
  float border = decoration_.border_width;
  // The border counts twice on each axis: a border of 2 in a box at most 100 wide leaves the child
  // 96, placed at (2, 2).
  Size child = child_->layout(own.deflate(2 * border, 2 * border), frame);
  child_offset_ = {border, border};
  return own.constrain({child.width + 2 * border, child.height + 2 * border});
}

void Box::paint(Canvas& canvas, Point origin) {
  Rect rect{origin.x, origin.y, size().width, size().height};
  if (decoration_.color.alpha() > 0) canvas.fill_rounded_rect(rect, decoration_.radius, decoration_.color);
  paint_child(canvas, origin);
  if (decoration_.border_width > 0 && decoration_.border_color.alpha() > 0)
    canvas.stroke_rounded_rect(rect, decoration_.radius, decoration_.border_width, decoration_.border_color);
}

}  // namespace plovren::ui
