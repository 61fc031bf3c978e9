#pragma once
// The full-window layer that shows the toast host's notice above the child
// screens (laid out beneath it by the frame builder).

#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

class ToastLayer : public Element {
 public:
  void paint(Canvas& canvas, Point origin) override;
  void handle_pointer(const PointerEvent& event, Point local, FrameContext& frame) override;

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;
  bool hit_test_self(Point local) override;
};

}  // namespace plovren::ui
