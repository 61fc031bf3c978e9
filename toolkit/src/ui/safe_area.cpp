/*
 * Insets its child by fixed edges: the child gets the space left over, shifted by the left and top
 * insets, and the insets are added back to the reported size. Without a child the size is the
 * insets alone.
 */
#include "plovren_toolkit/ui/safe_area.h"

namespace plovren::ui {

SafeArea::SafeArea(ElementPtr child, EdgeInsets insets) : SingleChildElement(std::move(child)), insets_(insets) {}

Size SafeArea::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  float horizontal = insets_.left + insets_.right, vertical = insets_.top + insets_.bottom;
  Size child = child_ ? child_->layout(constraints.deflate(horizontal, vertical), frame) : Size{};
  child_offset_ = {insets_.left, insets_.top};
  return {child.width + horizontal, child.height + vertical};
}

}  // namespace plovren::ui
