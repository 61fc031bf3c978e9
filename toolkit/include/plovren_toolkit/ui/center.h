#pragma once
// Centres its child in the space allowed (or shrinks to the child where the
// space is unbounded).

#include "plovren_toolkit/ui/single_child_element.h"

namespace plovren::ui {

class Center : public SingleChildElement {
 public:
  explicit Center(ElementPtr child) : SingleChildElement(std::move(child)) {}

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;
};

}  // namespace plovren::ui
