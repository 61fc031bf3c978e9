#include "plovren_toolkit/ui/stack.h"

#include <algorithm>

namespace plovren::ui {

Stack::Stack(std::vector<ElementPtr> children, StackFit fit, StackAlignment alignment)
    : fit_(fit), alignment_(alignment) {
  for (auto& child : children)
    if (child) children_.push_back(std::move(child));
}

Size Stack::perform_layout(const Constraints& constraints) {
  Constraints child_constraints =
      fit_ == StackFit::expand ? Constraints::tight(constraints.biggest()) : constraints.loosen();
  std::vector<Size> sizes;
  Size own = fit_ == StackFit::expand ? constraints.biggest() : Size{constraints.min_width, constraints.min_height};
  for (auto& child : children_) {
    Size size = child->layout(child_constraints);
    sizes.push_back(size);
    own.width = std::max(own.width, size.width);
    own.height = std::max(own.height, size.height);
  }
  own = constraints.constrain(own);
  offsets_.clear();
  for (const Size& size : sizes) {
    float x = 0, y = 0;
    if (alignment_ != StackAlignment::top_left) x = (own.width - size.width) / 2;
    if (alignment_ == StackAlignment::center) y = (own.height - size.height) / 2;
    offsets_.push_back({x, y});
  }
  return own;
}

void Stack::paint(Canvas& canvas, Point origin) {
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i]->paint(canvas, {origin.x + offsets_[i].x, origin.y + offsets_[i].y});
}

bool Stack::hit_test_children(HitTestResult& result, Point local, Point origin) {
  for (std::size_t i = children_.size(); i-- > 0;) {
    Point offset = offsets_[i];
    if (children_[i]->hit_test(result, {local.x - offset.x, local.y - offset.y},
                               {origin.x + offset.x, origin.y + offset.y}))
      return true;
  }
  return false;
}

}  // namespace plovren::ui
