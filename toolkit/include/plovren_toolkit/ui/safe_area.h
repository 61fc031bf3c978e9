#pragma once
// Keeps its child clear of system intrusions (notches, task bars drawn over
// the window) on all four sides. A desktop window has none, so the insets are
// usually zero.

#include "plovren_toolkit/ui/single_child_element.h"

namespace plovren::ui {

struct EdgeInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
};

class SafeArea : public SingleChildElement {
 public:
  explicit SafeArea(ElementPtr child, EdgeInsets insets = {});

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;

 private:
  EdgeInsets insets_;
};

}  // namespace plovren::ui
