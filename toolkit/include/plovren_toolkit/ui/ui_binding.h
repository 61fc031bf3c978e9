#pragma once
// The process-wide meeting point of the toolkit and the frame that shows it:
// the current window metrics and frame time, frame requests, end-of-frame
// callbacks, tickers (animations) and observers of application events. All
// of it is used on the UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plovren/frame.h"
#include "plovren/image.h"
#include "plovren_toolkit/ui/app_event_observer.h"
#include "plovren_toolkit/ui/ticker.h"

namespace plovren {
class Messenger;
}

namespace plovren::ui {

class UiBinding {
 public:
  static UiBinding& instance();

  const WindowMetrics& metrics() const { return metrics_; }
  // The time of the frame being made, or of the latest one between frames.
  FrameTime frame_time() const { return frame_time_; }
  // The host's clock (frame time between frames); the latest frame time
  // when no host is attached.
  FrameTime now() const;

  // Asks for a frame as soon as allowed; nothing happens without a host.
  void schedule_frame();
  void schedule_frame_at(FrameTime time);

  // Runs fn once at the end of the next frame.
  void add_post_frame_callback(std::function<void()> fn);

  void add_observer(AppEventObserver* observer);
  void remove_observer(AppEventObserver* observer);
  std::size_t observer_count() const { return observers_.size(); }

  // Registers an animation; it is ticked until it reports the end.
  void add_ticker(Ticker* ticker);
  void remove_ticker(Ticker* ticker);

  // The channels to the platform thread (plugins); null until the engine's
  // binding is set up.
  void set_messenger(Messenger* messenger) { messenger_ = messenger; }
  Messenger& messenger() const;

  // Pictures come from this asset folder; without one no picture loads.
  void set_asset_folder(const std::string& folder);
  ImageCache* images() { return images_.get(); }

  // --- used by the frame that drives the toolkit ---
  void set_host(FrameHost* host);
  FrameHost* host() const { return host_; }
  void set_metrics(const WindowMetrics& metrics);
  void notify_lifecycle(AppLifecycleState state);
  // Ticks every ticker; returns the earliest frame time any of them wants.
  std::optional<FrameTime> tick(FrameTime time);
  void run_post_frame_callbacks();
  // Forgets callbacks, tickers and observers (a frame going away).
  void reset();
  // While the frame builds, requests are not passed on (the frame in
  // progress is what they ask for); the frame asks afterwards for what is
  // still dirty. Ending returns whether a ticker was added meanwhile.
  void begin_build() { building_ = true, ticker_added_while_building_ = false; }
  bool end_build() {
    building_ = false;
    return ticker_added_while_building_;
  }

 private:
  UiBinding() = default;

  FrameHost* host_ = nullptr;
  Messenger* messenger_ = nullptr;
  bool building_ = false;
  bool ticker_added_while_building_ = false;
  WindowMetrics metrics_;
  FrameTime frame_time_{0};
  std::vector<std::function<void()>> post_frame_callbacks_;
  std::vector<AppEventObserver*> observers_;
  std::vector<Ticker*> tickers_;
  std::unique_ptr<ImageCache> images_;
};

}  // namespace plovren::ui
