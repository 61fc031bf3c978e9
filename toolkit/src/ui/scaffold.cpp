/*
 * Fills the whole available area, forces its child to that same size and paints the background
 * beneath it, skipping a fully transparent one.
 */
#include "plovren_toolkit/ui/scaffold.h"

namespace plovren::ui {

Size Scaffold::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  Size own = constraints.biggest();
  if (child_) child_->layout(Constraints::tight(own), frame);
  return own;
}

void Scaffold::paint(Canvas& canvas, Point origin) {
  if (background_.alpha() > 0) canvas.fill_rect({origin.x, origin.y, size().width, size().height}, background_);
  paint_child(canvas, origin);
}

}  // namespace plovren::ui
