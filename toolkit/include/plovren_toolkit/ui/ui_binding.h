#pragma once
// The process-wide meeting point of the application and the frame that shows
// it, for what has no element or page at hand: the channels to the platform
// thread, the asset folder, observers of application events, end-of-frame
// callbacks, and the toast facility's frame requests and animation. Elements
// and pages use their frame's context instead (see FrameContext). All of it
// is used on the UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plovren/image.h"
#include "plovren_toolkit/ui/app_event_observer.h"
#include "plovren_toolkit/ui/frame_context.h"

namespace plovren {
class Messenger;
}

namespace plovren::ui {

class UiBinding {
 public:
  static UiBinding& instance();

  // Asks the attached frame for a frame; nothing happens without one.
  void schedule_frame();

  // Runs fn once at the end of the next frame.
  void add_post_frame_callback(std::function<void()> fn);

  void add_observer(AppEventObserver* observer);
  void remove_observer(AppEventObserver* observer);
  std::size_t observer_count() const { return observers_.size(); }

  // Registers an animation with the attached frame, or with the next frame
  // attached when there is none.
  void add_ticker(std::weak_ptr<Ticker> ticker);
  void remove_ticker(const Ticker* ticker);

  // The channels to the platform thread (plugins); null until the engine's
  // binding is set up.
  void set_messenger(Messenger* messenger) { messenger_ = messenger; }
  Messenger& messenger() const;

  // Pictures come from this asset folder; without one no picture loads.
  void set_asset_folder(const std::string& folder);
  ImageCache* images() { return images_.get(); }

  // --- used by the frame that drives the toolkit ---
  // The context of the frame that shows the application (null: none).
  void attach_frame(FrameContext* frame);
  FrameContext* frame() const { return frame_; }
  // Forgets the frame, callbacks, tickers waiting for a frame and observers
  // (a frame going away).
  void detach_frame();
  void notify_metrics_changed();
  void notify_lifecycle(AppLifecycleState state);
  void run_post_frame_callbacks();

 private:
  UiBinding() = default;

  FrameContext* frame_ = nullptr;
  Messenger* messenger_ = nullptr;
  std::vector<std::function<void()>> post_frame_callbacks_;
  std::vector<AppEventObserver*> observers_;
  std::vector<std::weak_ptr<Ticker>> waiting_tickers_;
  std::unique_ptr<ImageCache> images_;
};

}  // namespace plovren::ui
