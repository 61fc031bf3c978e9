#include "plovren/headless_view.h"

namespace plovren {

HeadlessView::HeadlessView(Size logical_size, float pixel_ratio)
    // Swapping hands the scheduler the previous frame's memory to paint over.
    : scheduler_(nullptr, [this](Bitmap& frame) { std::swap(frame_, frame); }) {
  scheduler_.set_metrics({logical_size, pixel_ratio, 1});
}

void HeadlessView::set_client(FrameClient* client) { scheduler_.set_client(client); }

void HeadlessView::advance(std::chrono::nanoseconds duration) {
  FrameTime end = now_ + std::max(duration, std::chrono::nanoseconds(0));
  // Each frame moves time on by at least one frame interval, so this ends.
  while (auto due = scheduler_.next_frame_due()) {
    if (*due > end) break;
    now_ = std::max(now_, *due);
    scheduler_.set_stepped_now(now_);
    scheduler_.run_frame(now_);
  }
  now_ = end;
  scheduler_.set_stepped_now(now_);
}

void HeadlessView::resize(Size logical_size, float pixel_ratio) {
  scheduler_.set_metrics({logical_size, pixel_ratio, 1});
}

void HeadlessView::inject_pointer(PointerEvent::Kind kind, Point position) {
  scheduler_.dispatch_pointer({kind, position});
}

void HeadlessView::click(Point position) {
  inject_pointer(PointerEvent::Kind::down, position);
  inject_pointer(PointerEvent::Kind::up, position);
}

}  // namespace plovren
