#include "common_library/eventbus/event_bus.h"

EventManager& EventManager::instance() {
  // Deliberately never destroyed: pages may still cancel subscriptions
  // while the process ends.
  static EventManager* manager = new EventManager();
  return *manager;
}
