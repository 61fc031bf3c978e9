#pragma once
// Layers on top of each other, first child at the bottom. The topmost child
// under a pointer takes it; layers below see it only when no layer above does.

#include <vector>

#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

// loose: children may be smaller than the stack; expand: each child gets the
// stack's full area.
enum class StackFit { loose, expand };
enum class StackAlignment { top_left, top_center, center };

class Stack : public Element {
 public:
  explicit Stack(std::vector<ElementPtr> children, StackFit fit = StackFit::loose,
                 StackAlignment alignment = StackAlignment::top_left);

  void paint(Canvas& canvas, Point origin) override;

 protected:
  Size perform_layout(const Constraints& constraints) override;
  bool hit_test_children(HitTestResult& result, Point local, Point origin) override;

 private:
  std::vector<ElementPtr> children_;
  std::vector<Point> offsets_;
  StackFit fit_;
  StackAlignment alignment_;
};

}  // namespace plovren::ui
