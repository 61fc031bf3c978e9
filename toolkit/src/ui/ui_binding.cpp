/*
 * Gives code that has no frame at hand a process-wide way to the current one. While none is
 * attached, tickers wait in waiting_tickers_ until attach_frame hands them over, post-frame
 * callbacks stay queued and schedule_frame does nothing. Observers are raw pointers that the
 * binding does not own, so they must be removed before they are destroyed.
 */
#include "plovren_toolkit/ui/ui_binding.h"

#include <algorithm>
#include <stdexcept>

namespace plovren::ui {

UiBinding& UiBinding::instance() {
  static UiBinding binding;
  return binding;
}

void UiBinding::schedule_frame() {
  if (frame_) frame_->schedule_frame();
}

void UiBinding::add_post_frame_callback(std::function<void()> fn) {
  post_frame_callbacks_.push_back(std::move(fn));
  schedule_frame();
}

void UiBinding::add_observer(AppEventObserver* observer) { observers_.push_back(observer); }

// Removes every entry of the observer, even if it was added twice.
void UiBinding::remove_observer(AppEventObserver* observer) { std::erase(observers_, observer); }

void UiBinding::add_ticker(std::weak_ptr<Ticker> ticker) {
  if (frame_) {
    frame_->add_ticker(std::move(ticker));
    return;
  }
  // Removes an earlier entry for the same ticker, so that it waits only once.
  remove_ticker(ticker.lock().get());
  waiting_tickers_.push_back(std::move(ticker));
}

void UiBinding::remove_ticker(const Ticker* ticker) {
  if (frame_) frame_->remove_ticker(ticker);
  std::erase_if(waiting_tickers_, [ticker](const std::weak_ptr<Ticker>& waiting) {
    auto alive = waiting.lock();
    // Entries whose ticker has died are swept out along with the wanted one.
    return !alive || alive.get() == ticker;
  });
}

// Replaces the whole cache, so references to the former one end here.
void UiBinding::set_asset_folder(const std::string& folder) { images_ = std::make_unique<ImageCache>(folder); }

void UiBinding::attach_frame(FrameContext* frame) {
  frame_ = frame;
  // Attaching null leaves callbacks, tickers and observers in place, unlike detach_frame, which
  // drops them.
  if (!frame_) return;
  auto waiting = std::move(waiting_tickers_);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  waiting_tickers_.clear();
  for (auto& ticker : waiting) frame_->add_ticker(std::move(ticker));
}

void UiBinding::notify_metrics_changed() {
  // Observers may unregister themselves while being told.
  auto observers = observers_;
  // Walks the copy but checks the live list before each call, so an observer removed by an earlier
  // one is not called, and one added meanwhile waits for the next notification.
  for (AppEventObserver* observer : observers)
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) observer->did_change_metrics();
}

void UiBinding::notify_lifecycle(AppLifecycleState state) {
  auto observers = observers_;
  for (AppEventObserver* observer : observers)
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
      observer->did_change_app_lifecycle_state(state);
}

void UiBinding::run_post_frame_callbacks() {
  // Callbacks added while these run belong to the next frame.
  auto callbacks = std::move(post_frame_callbacks_);
  post_frame_callbacks_.clear();
  for (auto& callback : callbacks) callback();
}

void UiBinding::detach_frame() {
  post_frame_callbacks_.clear();
  waiting_tickers_.clear();
  observers_.clear();
  frame_ = nullptr;
}

Messenger& UiBinding::messenger() const {
  if (!messenger_) throw std::logic_error("UiBinding::messenger() used before the binding was set up");
  return *messenger_;
}

}  // namespace plovren::ui
