#pragma once
// Drives an AppFrame through the engine's real frame scheduler in stepped
// time, with an EventLoop that the test runs in bounded rounds (event-bus
// deliveries and disposals of popped pages happen in later loop turns).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "plovren/event_loop.h"
#include "plovren/frame_scheduler.h"
#include "plovren_toolkit/ui/app_frame.h"
#include "plovren_toolkit/ui/toast.h"

namespace plovren::ui::testing {

class UiHarness {
 public:
  explicit UiHarness(AppSettings settings, Size size = {729, 540}, float pixel_ratio = 1)
      : scheduler_(nullptr, [this](Bitmap& frame) { last_frame_ = frame; }) {
    Toast::clear();
    frame_ = std::make_unique<AppFrame>(std::move(settings));
    run([&] {
      scheduler_.set_metrics({size, pixel_ratio, 1});
      scheduler_.set_client(frame_.get());
    });
  }
  ~UiHarness() {
    run([&] {
      scheduler_.set_client(nullptr);
      frame_.reset();
    });
    Toast::clear();
  }

  // Runs fn inside the loop, then what it queued, for a bounded number of turns.
  void run(const std::function<void()>& fn) {
    loop_.post(fn);
    drain();
  }
  void drain() {
    for (int round = 0; round < 8; ++round) {
      loop_.post([this] { loop_.stop(); });
      loop_.run();
    }
  }

  // Runs one frame at the given time (if the window is not empty).
  void frame_at(std::chrono::milliseconds time) {
    run([&] {
      scheduler_.set_stepped_now(time);
      scheduler_.run_frame(time);
    });
  }
  std::optional<FrameTime> next_frame_due() const { return scheduler_.next_frame_due(); }

  // Pointer events at the current stepped time.
  void pointer(PointerEvent::Kind kind, Point position) {
    PointerEvent event;
    event.kind = kind;
    event.position = position;
    run([&] { scheduler_.dispatch_pointer(event); });
  }
  void click(Point position) {
    pointer(PointerEvent::Kind::down, position);
    pointer(PointerEvent::Kind::up, position);
  }
  void resize(Size size, float pixel_ratio = 1) {
    run([&] { scheduler_.set_metrics({size, pixel_ratio, 1}); });
  }

  AppFrame& frame() { return *frame_; }
  Navigator& navigator() { return *frame_->navigator(); }
  EventLoop& loop() { return loop_; }
  const Bitmap& last_frame() const { return last_frame_; }

 private:
  EventLoop loop_;
  FrameScheduler scheduler_;
  std::unique_ptr<AppFrame> frame_;
  Bitmap last_frame_;
};

}  // namespace plovren::ui::testing
