#pragma once
// A broadcast bus for typed events. fire() returns at once; every listener
// attached at that moment whose type matches gets the event in a later turn
// of the event loop (unless it cancels first). An event with no listener is
// lost: the bus keeps no history. Listeners see events of their type and of
// types derived from it; on<BusEvent>() sees every event.

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "plovren_toolkit/ui/bus_event.h"
#include "plovren_toolkit/ui/subscription.h"

namespace plovren::ui {

class EventBus;

// A view of the bus restricted to events of type T; each call to listen()
// adds one listener.
template <class T>
class EventStream {
 public:
  explicit EventStream(EventBus& bus) : bus_(bus) {}
  Subscription listen(std::function<void(const T&)> handler);

 private:
  EventBus& bus_;
};

class EventBus {
 public:
  template <class T>
  EventStream<T> on() {
    return EventStream<T>(*this);
  }

  // Needs a running EventLoop on this thread (the UI loop).
  void fire(std::shared_ptr<const BusEvent> event);
  template <class T>
  void fire(T event) {
    fire(std::shared_ptr<const BusEvent>(std::make_shared<const T>(std::move(event))));
  }

  // Active listeners.
  std::size_t listener_count() const;

  Subscription add_listener(std::function<bool(const BusEvent&)> accepts, std::function<void(const BusEvent&)> handler);

 private:
  std::vector<std::shared_ptr<detail::BusListener>> listeners_;
};

template <class T>
Subscription EventStream<T>::listen(std::function<void(const T&)> handler) {
  return bus_.add_listener(
      [](const BusEvent& event) {
        if constexpr (std::is_same_v<T, BusEvent>)
          return true;
        else
          return dynamic_cast<const T*>(&event) != nullptr;
      },
      [handler = std::move(handler)](const BusEvent& event) { handler(dynamic_cast<const T&>(event)); });
}

}  // namespace plovren::ui
