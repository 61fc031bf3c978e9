/*
 * Lays out its children against the same constraints, grows to the largest of them and then places
 * each by the alignment. Sizes are collected first because the offsets depend on the final size.
 */
#include "plovren_toolkit/ui/stack.h"

#include <algorithm>

namespace plovren::ui {

Stack::Stack(std::vector<ElementPtr> children, StackFit fit, StackAlignment alignment)
    : MultiChildElement(std::move(children)), fit_(fit), alignment_(alignment) {}

Size Stack::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  // Expand forces children to the full area; otherwise they may be smaller than the minimum, which
  // the stack itself still keeps.
  Constraints child_constraints =
      fit_ == StackFit::expand ? Constraints::tight(constraints.biggest()) : constraints.loosen();
  std::vector<Size> sizes;
  Size own = fit_ == StackFit::expand ? constraints.biggest() : Size{constraints.min_width, constraints.min_height};
  for (auto& child : children_) {
    Size size = child->layout(child_constraints, frame);
    sizes.push_back(size);
    own.width = std::max(own.width, size.width);
    own.height = std::max(own.height, size.height);
  }
  own = constraints.constrain(own);
  offsets_.clear();
  for (const Size& size : sizes) {
    // In a stack of 100 by 60, a child of 40 by 20 gets x 30 unless aligned top left, and y 20
    // only when centred.
    float x = 0, y = 0;
    if (alignment_ != StackAlignment::top_left) x = (own.width - size.width) / 2;
    if (alignment_ == StackAlignment::center) y = (own.height - size.height) / 2;
    offsets_.push_back({x, y});
  }
  return own;
}

}  // namespace plovren::ui
