#pragma once
// The engine side of frames, shared by every view: decides when a frame is
// due (requested, or a requested time reached, never closer than 1/60 s to the
// previous one), runs it through the FrameClient, paints it into a bitmap and
// hands the bitmap to the view. With nothing requested nothing runs: no
// timer is armed and the UI thread sleeps.
//
// Two clocks: with an EventLoop the scheduler reads the steady clock and arms
// the loop's timers itself; without one (headless) time moves only when the
// owner calls run_frame() at the times that next_frame_due() names.

#include <functional>
#include <optional>
#include <set>

#include "plovren/bitmap.h"
#include "plovren/event_loop.h"
#include "plovren/frame.h"

namespace plovren {

class FrameScheduler final : public FrameHost {
 public:
  // The shortest time between two frames: at most 60 frames per second.
  static constexpr FrameTime kFrameInterval{16'666'667};

  // Receives each finished frame. It may swap the bitmap with one of its own
  // (double buffering); the scheduler repaints whatever it gets back fully.
  using Present = std::function<void(Bitmap& frame)>;

  // loop: the UI loop for real time; null for stepped time.
  FrameScheduler(EventLoop* loop, Present present);
  ~FrameScheduler() override;
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  void set_client(FrameClient* client);
  // New window metrics: handed to the client, followed by a frame.
  void set_metrics(const WindowMetrics& metrics);
  void dispatch_pointer(const PointerEvent& event);

  // Stepped time only: the frame time at which the next frame is due, if any.
  std::optional<FrameTime> next_frame_due() const;
  // Stepped time only: sets the time that now() reports between frames.
  void set_stepped_now(FrameTime now) { stepped_now_ = now; }
  // Runs one frame at the given time (stepped time: the owner's choice).
  void run_frame(FrameTime time);

  int frame_count() const { return frame_count_; }

  // Whether the latest frame left nothing to do: no frame asked for since it
  // began, none at a later time. Read in Present, it tells whether the frame
  // being handed over is the screen at rest.
  bool idle() const { return idle_; }
  // Called when a frame is asked for while idle (before any timer is armed
  // for it): what is on the window is no longer the screen at rest.
  void set_on_wake(std::function<void()> on_wake) { on_wake_ = std::move(on_wake); }

  // FrameHost
  void request_frame() override;
  void request_frame_at(FrameTime time) override;
  FrameTime now() const override;
  const WindowMetrics& metrics() const override { return metrics_; }

 private:
  FrameTime clock_now() const;
  void schedule();
  void wake();

  EventLoop* loop_;
  Present present_;
  FrameClient* client_ = nullptr;
  WindowMetrics metrics_;
  Bitmap back_;
  bool requested_ = false;
  std::set<FrameTime> requested_times_;
  std::optional<FrameTime> last_frame_;
  std::optional<FrameTime> in_frame_;  // the frame time while a frame runs
  FrameTime stepped_now_{0};
  TimerHandle timer_;
  std::optional<FrameTime> timer_due_;
  int frame_count_ = 0;
  bool idle_ = false;
  std::function<void()> on_wake_;
};

}  // namespace plovren
