/*
 * Paints and hit-tests several children at the positions in offsets_. Null children are dropped on
 * construction, and layout must have stored one offset for each remaining child before either pass
 * runs.
 */
#include "plovren_toolkit/ui/multi_child_element.h"

namespace plovren::ui {

MultiChildElement::MultiChildElement(std::vector<ElementPtr> children) {
  for (auto& child : children)
    if (child) children_.push_back(std::move(child));
}

void MultiChildElement::paint(Canvas& canvas, Point origin) {
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i]->paint(canvas, {origin.x + offsets_[i].x, origin.y + offsets_[i].y});
}

bool MultiChildElement::hit_test_children(HitTestResult& result, Point local, Point origin) {
  // Goes backwards so that the child painted last, and so on top, gets the point first.
  for (std::size_t i = children_.size(); i-- > 0;) {
    Point offset = offsets_[i];
    if (children_[i]->hit_test(result, {local.x - offset.x, local.y - offset.y},
                               {origin.x + offset.x, origin.y + offset.y}))
      return true;
  }
  return false;
}

}  // namespace plovren::ui
