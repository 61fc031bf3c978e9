#pragma once
// Base of elements that place a list of children at offsets of their own
// choosing (Column, Stack). Absent (null) children are dropped when the
// element is made. perform_layout fills offsets_, one per child; the last
// child is painted last and is asked first in a hit test.

#include <vector>

#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

class MultiChildElement : public Element {
 public:
  explicit MultiChildElement(std::vector<ElementPtr> children);

  void paint(Canvas& canvas, Point origin) override;

 protected:
  bool hit_test_children(HitTestResult& result, Point local, Point origin) override;

  std::vector<ElementPtr> children_;
  std::vector<Point> offsets_;
};

}  // namespace plovren::ui
