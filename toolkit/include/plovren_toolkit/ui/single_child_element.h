#pragma once
// Base of elements with at most one child placed at an offset.

#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

class SingleChildElement : public Element {
 public:
  explicit SingleChildElement(ElementPtr child) : child_(std::move(child)) {}
  const ElementPtr& child() const { return child_; }

  void paint(Canvas& canvas, Point origin) override;

 protected:
  bool hit_test_children(HitTestResult& result, Point local, Point origin) override;
  void paint_child(Canvas& canvas, Point origin);

  ElementPtr child_;
  Point child_offset_;
};

}  // namespace plovren::ui
