/*
 * Passes painting and hit testing on to an optional child, displaced by child_offset_, which a
 * subclass can set in its layout.
 */
#include "plovren_toolkit/ui/single_child_element.h"

namespace plovren::ui {

void SingleChildElement::paint(Canvas& canvas, Point origin) { paint_child(canvas, origin); }

void SingleChildElement::paint_child(Canvas& canvas, Point origin) {
  if (child_) child_->paint(canvas, {origin.x + child_offset_.x, origin.y + child_offset_.y});
}

bool SingleChildElement::hit_test_children(HitTestResult& result, Point local, Point origin) {
  if (!child_) return false;
  // The local point loses the offset while the origin gains it, so both together still describe
  // the same place.
  return child_->hit_test(result, {local.x - child_offset_.x, local.y - child_offset_.y},
                          {origin.x + child_offset_.x, origin.y + child_offset_.y});
}

}  // namespace plovren::ui
