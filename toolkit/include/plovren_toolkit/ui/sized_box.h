#pragma once
// A box of a given width and/or height (each clamped to what is allowed; an
// infinite value means as large as allowed); a side left open is as small as
// allowed without a child, or the child's.

#include <optional>

#include "plovren_toolkit/ui/single_child_element.h"

namespace plovren::ui {

class SizedBox : public SingleChildElement {
 public:
  SizedBox(std::optional<float> width, std::optional<float> height, ElementPtr child = nullptr);

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;

 private:
  std::optional<float> width_, height_;
};

}  // namespace plovren::ui
