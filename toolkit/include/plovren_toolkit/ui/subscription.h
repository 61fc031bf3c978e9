#pragma once
// A listener's subscription to an event stream; cancel() stops delivery at
// once (also of events already posted) and is safe to call twice.

#include <functional>
#include <memory>

namespace plovren::ui {

class BusEvent;

namespace detail {
struct BusListener {
  std::function<bool(const BusEvent&)> accepts;
  std::function<void(const BusEvent&)> handler;
  bool active = true;
};
}  // namespace detail

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<detail::BusListener> listener) : listener_(std::move(listener)) {}

  void cancel() {
    if (listener_) listener_->active = false;
  }
  bool active() const { return listener_ && listener_->active; }

 private:
  std::shared_ptr<detail::BusListener> listener_;
};

}  // namespace plovren::ui
