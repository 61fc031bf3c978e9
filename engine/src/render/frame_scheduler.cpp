/*
 * Decides when the client draws its next frame and runs it. Requests, either for as soon as
 * possible or for a given time, are collected and reduced to one due time, for which a single
 * timer is armed on the loop. When it fires, the client begins the frame, paints into the back
 * bitmap and ends it; the result is presented and the timer is armed again if more is due. Without
 * a loop no timer is set and the clock is the stepped time.
 */
#include "plovren/frame_scheduler.h"

#include <cmath>

#include "plovren/canvas.h"

namespace plovren {

FrameScheduler::FrameScheduler(EventLoop* loop, Present present) : loop_(loop), present_(std::move(present)) {}

// The timer's callback captures this, so it must not outlive the scheduler.
FrameScheduler::~FrameScheduler() { timer_.cancel(); }

void FrameScheduler::set_client(FrameClient* client) {
  client_ = client;
  if (!client_) {
    requested_ = false;
    requested_times_.clear();
    schedule();
    return;
  }
  client_->attach(*this);
  // A client that arrives after the window size is known would otherwise never hear of it, since
  // set_metrics ignores equal values.
  if (!metrics_.size.empty()) client_->metrics_changed(metrics_);
  request_frame();
}

void FrameScheduler::set_metrics(const WindowMetrics& metrics) {
  if (metrics == metrics_) return;
  metrics_ = metrics;
  if (client_) client_->metrics_changed(metrics_);
  request_frame();
}

void FrameScheduler::dispatch_pointer(const PointerEvent& event) {
  if (client_) client_->pointer_event(event);
}

void FrameScheduler::request_frame() {
  requested_ = true;
  wake();
  schedule();
}

void FrameScheduler::request_frame_at(FrameTime time) {
  requested_times_.insert(time);
  wake();
  schedule();
}

void FrameScheduler::wake() {
  // on_wake_ runs only on the change from idle to busy, not for each request.
  if (!idle_) return;
  idle_ = false;
  if (on_wake_) on_wake_();
}

FrameTime FrameScheduler::clock_now() const {
  if (!loop_) return stepped_now_;
  return std::chrono::duration_cast<FrameTime>(std::chrono::steady_clock::now().time_since_epoch());
}

// Within a frame, time stands still, so everything the client computes for it agrees.
FrameTime FrameScheduler::now() const { return in_frame_ ? *in_frame_ : clock_now(); }

std::optional<FrameTime> FrameScheduler::next_frame_due() const {
  if (!client_ || metrics_.size.empty()) return std::nullopt;
  std::optional<FrameTime> due;
  // At least one interval separates frames; the very first may run at once.
  if (requested_) due = last_frame_ ? *last_frame_ + kFrameInterval : clock_now();
  if (!requested_times_.empty()) {
    FrameTime at = *requested_times_.begin();
    if (last_frame_) at = std::max(at, *last_frame_ + kFrameInterval);
    due = due ? std::min(*due, at) : at;
  }
  return due;
}

void FrameScheduler::schedule() {
  // Frames requested while one runs are scheduled when it ends.
  if (!loop_ || in_frame_) return;
  std::optional<FrameTime> due = next_frame_due();
  // Repeated requests with an unchanged due time keep the running timer.
  if (due == timer_due_ && timer_.pending()) return;
  timer_.cancel();
  timer_due_ = due;
  if (!due) return;
  FrameTime wait = std::max(FrameTime(0), *due - clock_now());
  timer_ = loop_->call_later(wait, [this] {
    timer_due_.reset();
    // A timer may fire a little early by the steady clock; the frame still
    // gets at least its due time, so animations never step backwards.
    std::optional<FrameTime> next = next_frame_due();
    if (next) run_frame(std::max(clock_now(), *next));
  });
}

void FrameScheduler::run_frame(FrameTime time) {
  if (!client_ || metrics_.size.empty()) return;
  // Requests are cleared before the client is called, so those it makes during this frame count
  // for the next one. Times up to and including this frame's are served by it.
  requested_ = false;
  requested_times_.erase(requested_times_.begin(), requested_times_.upper_bound(time));
  in_frame_ = time;
  idle_ = false;

  client_->begin_frame(time);
  int width = static_cast<int>(std::lround(metrics_.size.width * metrics_.pixel_ratio));
  int height = static_cast<int>(std::lround(metrics_.size.height * metrics_.pixel_ratio));
  // Checked every frame because present_ receives the bitmap by reference and may swap in one of
  // another size.
  if (back_.width() != width || back_.height() != height) back_ = Bitmap(width, height);
  {
    Canvas canvas(back_, metrics_.pixel_ratio);
    client_->paint(canvas);
  }
  client_->end_frame();

  ++frame_count_;
  last_frame_ = time;
  in_frame_.reset();
  // Settled before presenting, because the receiver may ask whether anything is still due.
  idle_ = !requested_ && requested_times_.empty();
  if (present_) present_(back_);
  schedule();
}

}  // namespace plovren
