#pragma once
// A FrameClient that paints with a function and notes what it sees, and one
// frame painted through a headless view with it.

#include <functional>
#include <vector>

#include "plovren/bitmap.h"
#include "plovren/canvas.h"
#include "plovren/frame.h"
#include "plovren/geometry.h"

namespace render_test {

class PaintClient : public plovren::FrameClient {
 public:
  explicit PaintClient(std::function<void(plovren::Canvas&)> paint = {}) : paint_(std::move(paint)) {}
  void attach(plovren::FrameHost& host) override { host_ = &host; }
  void metrics_changed(const plovren::WindowMetrics& m) override { metrics.push_back(m); }
  void pointer_event(const plovren::PointerEvent& e) override { pointers.push_back(e); }
  void begin_frame(plovren::FrameTime time) override {
    frame_times.push_back(time);
    if (on_begin_frame) on_begin_frame(time);
  }
  void paint(plovren::Canvas& canvas) override {
    if (paint_) paint_(canvas);
  }
  void end_frame() override {}

  plovren::FrameHost& host() { return *host_; }
  std::vector<plovren::WindowMetrics> metrics;
  std::vector<plovren::PointerEvent> pointers;
  std::vector<plovren::FrameTime> frame_times;
  std::function<void(plovren::FrameTime)> on_begin_frame;

 private:
  std::function<void(plovren::Canvas&)> paint_;
  plovren::FrameHost* host_ = nullptr;
};

// Paints one frame through a headless view.
plovren::Bitmap render(plovren::Size logical_size, float scale, const std::function<void(plovren::Canvas&)>& paint);

}  // namespace render_test
