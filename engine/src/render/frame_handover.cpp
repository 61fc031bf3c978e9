#include "plovren/frame_handover.h"

namespace plovren {

struct FrameHandover::Shared {
  // The latest finished frame.
  std::mutex front_mutex;
  Bitmap front;
  // The view's wake-up; empty once closed.
  std::mutex wake_mutex;
  std::function<void()> frame_ready;
  // Held by posted work while it runs; null once closed.
  std::mutex scheduler_mutex;
  FrameScheduler* scheduler = nullptr;
};

FrameHandover::FrameHandover(EventLoop& ui_loop, std::function<void()> frame_ready)
    : ui_loop_(ui_loop),
      shared_(std::make_shared<Shared>()),
      scheduler_(&ui_loop, [shared = shared_.get()](Bitmap& frame) {
        // Swapping hands the scheduler the previous front frame to paint over.
        {
          std::lock_guard lock(shared->front_mutex);
          std::swap(shared->front, frame);
        }
        std::lock_guard lock(shared->wake_mutex);
        if (shared->frame_ready) shared->frame_ready();
      }) {
  shared_->frame_ready = std::move(frame_ready);
  shared_->scheduler = &scheduler_;
}

FrameHandover::~FrameHandover() { close(); }

void FrameHandover::close() {
  {
    std::lock_guard lock(shared_->scheduler_mutex);
    shared_->scheduler = nullptr;
  }
  std::lock_guard lock(shared_->wake_mutex);
  shared_->frame_ready = nullptr;
}

template <typename Fn>
void FrameHandover::post_to_scheduler(Fn fn) {
  ui_loop_.post([shared = shared_, fn = std::move(fn)] {
    std::lock_guard lock(shared->scheduler_mutex);
    if (shared->scheduler) fn(*shared->scheduler);
  });
}

void FrameHandover::post_metrics(const WindowMetrics& metrics) {
  post_to_scheduler([metrics](FrameScheduler& scheduler) { scheduler.set_metrics(metrics); });
}

void FrameHandover::post_pointer(const PointerEvent& event) {
  post_to_scheduler([event](FrameScheduler& scheduler) { scheduler.dispatch_pointer(event); });
}

FrameHandover::Front FrameHandover::front() { return Front(shared_->front_mutex, shared_->front); }

}  // namespace plovren
