#pragma once
// The application's one event bus, through which parts of the application
// exchange typed events without knowing each other.

#include <memory>

#include "plovren_toolkit/ui/event_bus.h"

class EventManager {
 public:
  // The one process-wide instance, made (with its bus) on first use and
  // never released.
  static EventManager& instance();

  // Every event of type T (or derived) posted after the listener attached,
  // delivered in a later turn of the UI loop.
  template <class T>
  plovren::ui::EventStream<T> on() {
    return bus.on<T>();
  }

  // Hands the event to every current listener of its type, asynchronously.
  template <class T>
  void fire(T event) {
    bus.fire(std::move(event));
  }

  plovren::ui::EventBus bus;

 private:
  EventManager() = default;
};
