#pragma once
// A FrameClient for the native view tests: records what the view hands it on
// the UI thread and lets the test thread wait for it (with a time limit).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "plovren/canvas.h"
#include "plovren/frame.h"

namespace render_test {

class ObservedClient : public plovren::FrameClient {
 public:
  struct Seen {
    std::vector<plovren::WindowMetrics> metrics;
    std::vector<plovren::PointerEvent> pointers;
    std::vector<plovren::Size> frame_sizes;  // physical size of each painted frame
  };

  void attach(plovren::FrameHost&) override {}
  void metrics_changed(const plovren::WindowMetrics& m) override {
    update([&](Seen& s) { s.metrics.push_back(m); });
  }
  void pointer_event(const plovren::PointerEvent& e) override {
    update([&](Seen& s) { s.pointers.push_back(e); });
  }
  void begin_frame(plovren::FrameTime) override {}
  void paint(plovren::Canvas& canvas) override {
    canvas.clear(plovren::Color(0xFFFFFFFF));
    canvas.fill_rounded_rect({10, 10, 60, 30}, 8, plovren::Color(0xFF3C82FE));
    plovren::Size size{float(canvas.target().width()), float(canvas.target().height())};
    update([&](Seen& s) { s.frame_sizes.push_back(size); });
  }
  void end_frame() override {}

  // Waits until pred(seen) holds; false after the time limit.
  template <typename Pred>
  bool wait_for(Pred pred, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return pred(seen_); });
  }
  Seen seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  template <typename Fn>
  void update(Fn fn) {
    std::lock_guard lock(mutex_);
    fn(seen_);
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Seen seen_;
};

}  // namespace render_test
