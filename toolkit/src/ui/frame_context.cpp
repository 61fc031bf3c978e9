/*
 * Keeps the registered tickers and asks the host for frames. tick() runs them, drops those that
 * want no further frame and returns the earliest time another one asked for. During a build no
 * frame is requested; an added ticker is only noted, so that the frame can ask for the next one
 * itself.
 */
#include "plovren_toolkit/ui/frame_context.h"

#include <algorithm>

namespace plovren::ui {

FrameTime FrameContext::now() const { return host_ ? host_->now() : frame_time_; }

void FrameContext::schedule_frame() {
  if (host_ && !building_) host_->request_frame();
}

bool FrameContext::registered(const Ticker* ticker) const {
  return std::any_of(tickers_.begin(), tickers_.end(),
                     [ticker](const Registered& entry) { return entry.address == ticker; });
}

void FrameContext::add_ticker(std::weak_ptr<Ticker> ticker) {
  // Entries of tickers that went away go first: a new ticker may have the
  // address of an old one.
  std::erase_if(tickers_, [](const Registered& entry) { return entry.ticker.expired(); });
  // A ticker that is already registered is not added again, so it runs once per tick.
  if (auto alive = ticker.lock(); alive && !registered(alive.get())) tickers_.push_back({ticker, alive.get()});
  if (building_) ticker_added_while_building_ = true;
  schedule_frame();
}

void FrameContext::remove_ticker(const Ticker* ticker) {
  std::erase_if(tickers_, [ticker](const Registered& entry) { return entry.address == ticker; });
}

std::optional<FrameTime> FrameContext::tick(FrameTime time) {
  frame_time_ = time;
  std::optional<FrameTime> earliest;
  // The loop walks a copy because a ticker may change tickers_. One added meanwhile first runs in
  // the next tick.
  auto tickers = tickers_;
  for (const Registered& entry : tickers) {
    // A ticker may remove another one (a toast replacing its notice).
    if (!registered(entry.address)) continue;
    // Holding the lock keeps the ticker alive through its own call, even if that releases its last
    // other owner.
    std::shared_ptr<Ticker> ticker = entry.ticker.lock();
    if (!ticker) {
      std::erase_if(tickers_, [](const Registered& other) { return other.ticker.expired(); });
      continue;
    }
    std::optional<FrameTime> wanted = ticker->tick(time);
    if (!wanted) {
      remove_ticker(entry.address);
      continue;
    }
    if (!earliest || *wanted < *earliest) earliest = wanted;
  }
  return earliest;
}

}  // namespace plovren::ui
