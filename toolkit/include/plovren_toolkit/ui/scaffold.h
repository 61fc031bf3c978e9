#pragma once
// A page's outermost element: fills the page area with its background colour
// and gives its body that whole area. It takes every pointer event that
// reaches it, so nothing beneath a page reacts to clicks on the page.

#include "plovren_toolkit/ui/single_child_element.h"

namespace plovren::ui {

class Scaffold : public SingleChildElement {
 public:
  Scaffold(Color background, ElementPtr body) : SingleChildElement(std::move(body)), background_(background) {}

  void paint(Canvas& canvas, Point origin) override;

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;
  bool hit_test_self(Point) override { return true; }

 private:
  Color background_;
};

}  // namespace plovren::ui
