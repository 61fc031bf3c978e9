/*
 * Centres its child. A bounded axis is filled and an unbounded one shrinks to the child, so a 40
 * wide child in a width of 100 is placed at x 30.
 */
#include "plovren_toolkit/ui/center.h"

namespace plovren::ui {

Size Center::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  Size child = child_ ? child_->layout(constraints.loosen(), frame) : Size{};
  Size own = constraints.constrain({constraints.bounded_width() ? constraints.max_width : child.width,
                                    constraints.bounded_height() ? constraints.max_height : child.height});
  child_offset_ = {(own.width - child.width) / 2, (own.height - child.height) / 2};
  return own;
}

}  // namespace plovren::ui
