#include "plovren/frame_handover.h"

#include "plovren/settled_frame.h"

namespace plovren {

struct FrameHandover::Shared {
  // The latest finished frame, its checksum while it is the screen at rest
  // (0 otherwise), and the view's hook for the end of that; the hook is
  // empty once closed.
  std::mutex front_mutex;
  Bitmap front;
  std::uint32_t settled = 0;
  std::function<void()> unsettled;
  // The view's wake-up; empty once closed.
  std::mutex wake_mutex;
  std::function<void()> frame_ready;
  // Held by posted work while it runs; null once closed.
  std::mutex scheduler_mutex;
  FrameScheduler* scheduler = nullptr;
};

FrameHandover::FrameHandover(EventLoop& ui_loop, std::function<void()> frame_ready, std::function<void()> unsettled)
    : ui_loop_(ui_loop),
      shared_(std::make_shared<Shared>()),
      scheduler_(&ui_loop, [this, shared = shared_.get()](Bitmap& frame) {
        // Only a frame after which nothing is due gets a checksum: the cost
        // is paid once per change of the screen, not per animation step.
        const std::uint32_t settled =
            scheduler_.idle() ? settled_frame_checksum(frame.pixels().data(), frame.pixels().size()) : 0;
        // Swapping hands the scheduler the previous front frame to paint over.
        {
          std::lock_guard lock(shared->front_mutex);
          std::swap(shared->front, frame);
          shared->settled = settled;
        }
        std::lock_guard lock(shared->wake_mutex);
        if (shared->frame_ready) shared->frame_ready();
      }) {
  shared_->frame_ready = std::move(frame_ready);
  shared_->unsettled = std::move(unsettled);
  shared_->scheduler = &scheduler_;
  scheduler_.set_on_wake([shared = shared_.get()] {
    std::lock_guard lock(shared->front_mutex);
    if (!shared->settled) return;
    shared->settled = 0;
    if (shared->unsettled) shared->unsettled();
  });
}

FrameHandover::~FrameHandover() { close(); }

void FrameHandover::close() {
  {
    std::lock_guard lock(shared_->scheduler_mutex);
    shared_->scheduler = nullptr;
  }
  {
    std::lock_guard lock(shared_->front_mutex);
    shared_->unsettled = nullptr;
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

FrameHandover::Front FrameHandover::front() { return Front(shared_->front_mutex, shared_->front, shared_->settled); }

}  // namespace plovren
