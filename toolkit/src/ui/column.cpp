/*
 * Stacks its children from top to bottom. A first pass lays them out with unbounded height and
 * adds up their sizes; a second turns the leftover height and the alignments into offsets_, one
 * for each child in order.
 */
#include "plovren_toolkit/ui/column.h"

#include <algorithm>

namespace plovren::ui {

Column::Column(std::vector<ElementPtr> children, MainAxisAlignment main, CrossAxisAlignment cross, MainAxisSize size)
    : MultiChildElement(std::move(children)), main_(main), cross_(cross), size_mode_(size) {}

Size Column::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  Constraints child_constraints{0, constraints.max_width, 0, kUnbounded};
  // Equal minimum and maximum widths force the child to full width. An unbounded width gives
  // nothing to stretch to, so the minimum stays 0.
  if (cross_ == CrossAxisAlignment::stretch && constraints.bounded_width())
    child_constraints.min_width = constraints.max_width;

  float total_height = 0, widest = 0;
  std::vector<Size> sizes;
  sizes.reserve(children_.size());
  for (auto& child : children_) {
    Size size = child->layout(child_constraints, frame);
    sizes.push_back(size);
    total_height += size.height;
    widest = std::max(widest, size.width);
  }

  float width = cross_ == CrossAxisAlignment::stretch ? constraints.biggest().width : widest;
  float height =
      size_mode_ == MainAxisSize::max && constraints.bounded_height() ? constraints.max_height : total_height;
  Size own = constraints.constrain({width, height});

  // Clamped so that children taller than the column start at the top and run over the bottom. With
  // a height of 100 and 60 of children, free is 40: center starts at y 20, end at 40.
  float free = std::max(0.f, own.height - total_height);
  float y = main_ == MainAxisAlignment::center ? free / 2 : main_ == MainAxisAlignment::end ? free : 0;
  offsets_.clear();
  for (const Size& size : sizes) {
    float x = 0;
    if (cross_ == CrossAxisAlignment::center) x = (own.width - size.width) / 2;
    if (cross_ == CrossAxisAlignment::end) x = own.width - size.width;
    offsets_.push_back({x, y});
    y += size.height;
  }
  return own;
}

}  // namespace plovren::ui
