#pragma once
// What one application frame keeps for the elements and pages it shows: the
// window metrics, the frame time and the host's clock, frame requests and the
// animations (tickers) that want frames. The application frame owns it and
// hands it down: elements get it when they are laid out or given a pointer
// event, pages reach it through their frame. Used on the UI thread only.
//
// A context with no host (an element laid out on its own in a test) has the
// default metrics and asks for no frames.

#include <memory>
#include <optional>
#include <vector>

#include "plovren/frame.h"
#include "plovren/image.h"
#include "plovren_toolkit/ui/ticker.h"

namespace plovren::ui {

class FrameContext {
 public:
  FrameContext() = default;
  FrameContext(const FrameContext&) = delete;
  FrameContext& operator=(const FrameContext&) = delete;

  const WindowMetrics& metrics() const { return metrics_; }
  // The time of the frame being made, or of the latest one between frames.
  FrameTime frame_time() const { return frame_time_; }
  // The host's clock (frame time between frames); the latest frame time
  // when no host is attached.
  FrameTime now() const;
  // Pictures from the asset folder; null when there is none.
  ImageCache* images() const { return images_; }

  // Asks for a frame as soon as allowed; nothing happens without a host.
  void schedule_frame();
  // Registers an animation (and asks for a frame); it is ticked until it
  // reports the end or goes away.
  void add_ticker(std::weak_ptr<Ticker> ticker);
  void remove_ticker(const Ticker* ticker);

  // --- used by the frame that owns the context ---
  void set_host(FrameHost* host) { host_ = host; }
  FrameHost* host() const { return host_; }
  void set_metrics(const WindowMetrics& metrics) { metrics_ = metrics; }
  void set_images(ImageCache* images) { images_ = images; }
  // Ticks every ticker; returns the earliest frame time any of them wants.
  std::optional<FrameTime> tick(FrameTime time);
  // While the frame builds, requests are not passed on (the frame in
  // progress is what they ask for); the frame asks afterwards for what is
  // still dirty. Ending returns whether a ticker was added meanwhile.
  void begin_build() { building_ = true, ticker_added_while_building_ = false; }
  bool end_build() {
    building_ = false;
    return ticker_added_while_building_;
  }

 private:
  struct Registered {
    std::weak_ptr<Ticker> ticker;
    const Ticker* address;  // identifies the ticker while it lives
  };
  bool registered(const Ticker* ticker) const;

  FrameHost* host_ = nullptr;
  ImageCache* images_ = nullptr;
  bool building_ = false;
  bool ticker_added_while_building_ = false;
  WindowMetrics metrics_;
  FrameTime frame_time_{0};
  std::vector<Registered> tickers_;
};

}  // namespace plovren::ui
