#pragma once
// Base of every event sent over an EventBus; listeners filter by run-time type.

namespace plovren::ui {

class BusEvent {
 public:
  virtual ~BusEvent() = default;
};

}  // namespace plovren::ui
