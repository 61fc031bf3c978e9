/*
 * Fixes width, height or both and leaves an unset dimension to the child, whose size it takes
 * over. Without a child it is as small as the constraints allow.
 */
#include "plovren_toolkit/ui/sized_box.h"

namespace plovren::ui {

SizedBox::SizedBox(std::optional<float> width, std::optional<float> height, ElementPtr child)
    : SingleChildElement(std::move(child)), width_(width), height_(height) {}

Size SizedBox::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  Constraints own = constraints;
  if (width_) own = own.tighten_width(*width_);
  if (height_) own = own.tighten_height(*height_);
  if (child_) return child_->layout(own, frame);
  return own.constrain({0, 0});
}

}  // namespace plovren::ui
