/*
 * Holds the layout and hit-test steps common to elements, with defaults that ignore input.
 * layout() constrains what perform_layout() returns and stores it in size_, which hit_test()
 * reads, so layout has to come first.
 */
#include "plovren_toolkit/ui/element.h"

#include "plovren_toolkit/ui/hit_test_result.h"

namespace plovren::ui {

Size Element::layout(const Constraints& constraints, const FrameContext& frame) {
  size_ = constraints.constrain(perform_layout(constraints, frame));
  return size_;
}

// Children are added before their parents. The right and bottom edges are outside, so of two
// adjoining elements only one gets a point on the shared edge.
bool Element::hit_test(HitTestResult& result, Point local, Point origin) {
  if (local.x < 0 || local.y < 0 || local.x >= size_.width || local.y >= size_.height) return false;
  if (hit_test_children(result, local, origin) || hit_test_self(local)) {
    result.add(shared_from_this(), origin);
    return true;
  }
  return false;
}

void Element::handle_pointer(const PointerEvent&, Point, FrameContext&) {}

bool Element::hit_test_children(HitTestResult&, Point, Point) { return false; }

bool Element::hit_test_self(Point) { return false; }

}  // namespace plovren::ui
