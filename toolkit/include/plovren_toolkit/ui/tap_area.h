#pragma once
// A tap target over its child. Pressing shows a highlight and an ink ripple
// that grows from the pointer, both clipped to a rounded rectangle and drawn
// beneath the child; releasing inside runs on_tap at once. Every tap counts:
// there is no debouncing. The ink is painted as it was at the latest tick.

#include <functional>
#include <optional>

#include "plovren_toolkit/ui/single_child_element.h"
#include "plovren_toolkit/ui/ticker.h"

namespace plovren::ui {

struct InkColors {
  Color highlight{0x1F000000};
  Color splash{0x26000000};
};

class TapArea : public SingleChildElement, public Ticker {
 public:
  TapArea(std::function<void()> on_tap, float radius, ElementPtr child, InkColors colors = {});

  bool pressed() const { return pressed_; }
  void paint(Canvas& canvas, Point origin) override;
  void handle_pointer(const PointerEvent& event, Point local, FrameContext& frame) override;
  std::optional<FrameTime> tick(FrameTime now) override;

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;
  bool hit_test_self(Point) override { return true; }

 private:
  bool inside(Point local) const;
  void press(Point local, FrameContext& frame);
  void release(FrameContext& frame);
  // Ink strength 0..1 at `now`: full while pressed, fading after release.
  float ink_strength(FrameTime now) const;

  std::function<void()> on_tap_;
  float radius_;
  InkColors colors_;
  bool pressed_ = false;
  bool ink_visible_ = false;
  Point splash_center_;
  FrameTime press_time_{0};
  std::optional<FrameTime> release_time_;
  // The frame time of the latest tick: ticks start every frame while the
  // ink changes, and the ink stays as it was once they stop.
  FrameTime ticked_at_{0};
};

}  // namespace plovren::ui
