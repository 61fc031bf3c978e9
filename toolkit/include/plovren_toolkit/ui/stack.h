#pragma once
// Layers on top of each other, first child at the bottom. The topmost child
// under a pointer takes it; layers below see it only when no layer above does.

#include <vector>

#include "plovren_toolkit/ui/multi_child_element.h"

namespace plovren::ui {

// loose: children may be smaller than the stack; expand: each child gets the
// stack's full area.
enum class StackFit { loose, expand };
enum class StackAlignment { top_left, top_center, center };

class Stack : public MultiChildElement {
 public:
  explicit Stack(std::vector<ElementPtr> children, StackFit fit = StackFit::loose,
                 StackAlignment alignment = StackAlignment::top_left);

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;

 private:
  StackFit fit_;
  StackAlignment alignment_;
};

}  // namespace plovren::ui
