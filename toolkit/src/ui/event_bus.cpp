/*
 * Hands events to the listeners that accept them. The accepts filters run inside fire(), the
 * handlers later in a task on the current event loop. A listener is shared with the Subscription
 * returned for it, and inactive ones are swept out at the next add_listener() or fire().
 */
#include "plovren_toolkit/ui/event_bus.h"

#include <algorithm>

#include "plovren/event_loop.h"
#include "plovren/task.h"

namespace plovren::ui {

Subscription EventBus::add_listener(std::function<bool(const BusEvent&)> accepts,
                                    std::function<void(const BusEvent&)> handler) {
  std::erase_if(listeners_, [](const auto& listener) { return !listener->active; });
  auto listener = std::make_shared<detail::BusListener>();
  listener->accepts = std::move(accepts);
  listener->handler = std::move(handler);
  listeners_.push_back(listener);
  return Subscription(std::move(listener));
}

std::size_t EventBus::listener_count() const {
  // Inactive listeners can stay in the list until the next sweep, so its size may be too high.
  return std::count_if(listeners_.begin(), listeners_.end(), [](const auto& listener) { return listener->active; });
}

void EventBus::fire(std::shared_ptr<const BusEvent> event) {
  std::erase_if(listeners_, [](const auto& listener) { return !listener->active; });
  // The receivers are fixed now: a listener added later does not get this event.
  std::vector<std::shared_ptr<detail::BusListener>> receivers;
  for (const auto& listener : listeners_)
    if (listener->accepts(*event)) receivers.push_back(listener);
  if (receivers.empty()) return;
  // The task owns the event and shares the receivers, so it still works if the bus is gone by
  // then.
  EventLoop::current().post([receivers = std::move(receivers), event = std::move(event)] {
    for (const auto& listener : receivers) {
      // Checked at delivery because a listener may have become inactive since fire(), even through
      // an earlier handler in this loop.
      if (!listener->active) continue;
      // One failing handler must not keep the event from the others.
      try {
        listener->handler(*event);
      } catch (...) {
        report_unhandled_async_error(std::current_exception());
      }
    }
  });
}

}  // namespace plovren::ui
