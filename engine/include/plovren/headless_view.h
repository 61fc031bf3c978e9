#pragma once
// A view without a window, for tests and tools: any logical size and pixel
// ratio, stepped frame time, pointer input injected by the caller, and the
// last frame kept as a bitmap (and savable as PNG). It needs no thread and
// no event loop: frames run inside advance().

#include <chrono>
#include <string>

#include "plovren/frame_scheduler.h"
#include "plovren/view.h"

namespace plovren {

class HeadlessView final : public View {
 public:
  explicit HeadlessView(Size logical_size, float pixel_ratio = 1);

  void set_client(FrameClient* client) override;
  const WindowMetrics& metrics() const override { return scheduler_.metrics(); }
  int frame_count() const override { return scheduler_.frame_count(); }

  // Moves frame time forward by `duration`, running every frame that falls
  // due on the way, each at its own due time (at most 60 per second).
  void advance(std::chrono::nanoseconds duration);
  // Runs a frame that is due now, if any.
  void pump() { advance(std::chrono::nanoseconds(0)); }
  FrameTime now() const { return now_; }

  void resize(Size logical_size, float pixel_ratio);
  // Delivers a pointer event to the client at once (logical coordinates).
  void inject_pointer(PointerEvent::Kind kind, Point position);
  // down, then up at the same place.
  void click(Point position);

  // The last frame painted (physical pixels); empty before the first.
  const Bitmap& frame() const { return frame_; }
  bool save_frame_png(const std::string& path) const { return frame_.save_png(path); }

 private:
  FrameScheduler scheduler_;
  Bitmap frame_;
  FrameTime now_{0};
};

}  // namespace plovren
