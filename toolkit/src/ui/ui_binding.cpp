#include "plovren_toolkit/ui/ui_binding.h"

#include <algorithm>
#include <stdexcept>

namespace plovren::ui {

UiBinding& UiBinding::instance() {
  static UiBinding binding;
  return binding;
}

FrameTime UiBinding::now() const { return host_ ? host_->now() : frame_time_; }

void UiBinding::schedule_frame() {
  if (host_ && !building_) host_->request_frame();
}

void UiBinding::schedule_frame_at(FrameTime time) {
  if (host_) host_->request_frame_at(time);
}

void UiBinding::add_post_frame_callback(std::function<void()> fn) {
  post_frame_callbacks_.push_back(std::move(fn));
  schedule_frame();
}

void UiBinding::add_observer(AppEventObserver* observer) { observers_.push_back(observer); }

void UiBinding::remove_observer(AppEventObserver* observer) { std::erase(observers_, observer); }

void UiBinding::add_ticker(Ticker* ticker) {
  if (std::find(tickers_.begin(), tickers_.end(), ticker) == tickers_.end()) tickers_.push_back(ticker);
  if (building_) ticker_added_while_building_ = true;
  schedule_frame();
}

void UiBinding::remove_ticker(Ticker* ticker) { std::erase(tickers_, ticker); }

void UiBinding::set_asset_folder(const std::string& folder) { images_ = std::make_unique<ImageCache>(folder); }

void UiBinding::set_host(FrameHost* host) { host_ = host; }

void UiBinding::set_metrics(const WindowMetrics& metrics) {
  metrics_ = metrics;
  // Observers may unregister themselves while being told.
  auto observers = observers_;
  for (AppEventObserver* observer : observers)
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) observer->did_change_metrics();
}

void UiBinding::notify_lifecycle(AppLifecycleState state) {
  auto observers = observers_;
  for (AppEventObserver* observer : observers)
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
      observer->did_change_app_lifecycle_state(state);
}

std::optional<FrameTime> UiBinding::tick(FrameTime time) {
  frame_time_ = time;
  std::optional<FrameTime> earliest;
  auto tickers = tickers_;
  for (Ticker* ticker : tickers) {
    // A ticker may remove another one (a toast replacing its notice).
    if (std::find(tickers_.begin(), tickers_.end(), ticker) == tickers_.end()) continue;
    std::optional<FrameTime> wanted = ticker->tick(time);
    if (!wanted) {
      remove_ticker(ticker);
      continue;
    }
    if (!earliest || *wanted < *earliest) earliest = wanted;
  }
  return earliest;
}

void UiBinding::run_post_frame_callbacks() {
  // Callbacks added while these run belong to the next frame.
  auto callbacks = std::move(post_frame_callbacks_);
  post_frame_callbacks_.clear();
  for (auto& callback : callbacks) callback();
}

void UiBinding::reset() {
  post_frame_callbacks_.clear();
  tickers_.clear();
  observers_.clear();
  host_ = nullptr;
  metrics_ = {};
}

}  // namespace plovren::ui

namespace plovren::ui {

Messenger& UiBinding::messenger() const {
  if (!messenger_) throw std::logic_error("UiBinding::messenger() used before the binding was set up");
  return *messenger_;
}

}  // namespace plovren::ui
