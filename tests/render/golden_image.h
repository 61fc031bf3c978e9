#pragma once
// Golden pictures: a rendered bitmap is compared with golden/<name>.png
// beside the tests, pixel by pixel within a small tolerance. On a mismatch
// the actual picture and a diff are written to the build's test output
// folder. PLOVREN_UPDATE_GOLDEN=1 writes the golden pictures instead.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plovren/bitmap.h"
#include "plovren/canvas.h"
#include "plovren/frame.h"
#include "plovren/geometry.h"

namespace render_test {

// The largest difference of any colour channel (straight, 0-255) that still
// counts as equal: leaves room for float rounding between compilers.
constexpr int kChannelTolerance = 3;

testing::AssertionResult matches_golden(const plovren::Bitmap& actual, const std::string& name);

// Paints one frame through a headless view.
plovren::Bitmap render(plovren::Size logical_size, float scale, const std::function<void(plovren::Canvas&)>& paint);

// A FrameClient that paints with a function and counts what it sees.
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

}  // namespace render_test
