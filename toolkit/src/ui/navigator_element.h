#pragma once
// Shows a navigator's routes as they are at each layout, so that the frame's
// element tree need not be rebuilt when a page is. Each page fills the area;
// pages are painted from the topmost fully shown one upwards (the ones
// beneath are covered), a page in its entry transition with its opacity.
// Only the top route is hit-tested.

#include <memory>
#include <vector>

#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

class Navigator;

class NavigatorElement : public Element {
 public:
  explicit NavigatorElement(std::weak_ptr<Navigator> navigator) : navigator_(std::move(navigator)) {}

  void paint(Canvas& canvas, Point origin) override;

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;
  bool hit_test_children(HitTestResult& result, Point local, Point origin) override;

 private:
  struct Layer {
    ElementPtr element;
    float opacity;
  };
  std::weak_ptr<Navigator> navigator_;
  std::vector<Layer> layers_;
};

}  // namespace plovren::ui
