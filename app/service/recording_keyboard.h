#pragma once
// RecordingKeyboard: a KeyboardManager for tests and benchmarks that types
// nothing and notes every key event with the time it happened, the key being
// the character's VirtualKey. Every character it can name is taken.

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <vector>

#include "service/keyboard_manager.h"

class RecordingKeyboard : public KeyboardManager {
 public:
  enum class Direction { down, up };
  struct KeyEvent {
    VirtualKey key;
    Direction direction;
    std::chrono::steady_clock::time_point time;
  };

  // Notes the press, then the release.
  KeyResult sendKey(char16_t character) override;

  const std::vector<KeyEvent>& events() const { return events_; }
  // The keys of the press events, in order.
  std::vector<VirtualKey> pressedKeys() const;
  void clear() { events_.clear(); }

  // Awaitable on the current EventLoop: resumes (in a later turn) once at
  // least `count` events have been noted.
  class EventsAwaiter {
   public:
    EventsAwaiter(RecordingKeyboard* keyboard, std::size_t count) : keyboard_(keyboard), count_(count) {}
    bool await_ready() const noexcept { return keyboard_->events_.size() >= count_; }
    void await_suspend(std::coroutine_handle<> awaiting) { keyboard_->waiters_.push_back({count_, awaiting}); }
    void await_resume() const noexcept {}

   private:
    RecordingKeyboard* keyboard_;
    std::size_t count_;
  };
  EventsAwaiter waitForEvents(std::size_t count) { return EventsAwaiter(this, count); }

 private:
  struct Waiter {
    std::size_t count;
    std::coroutine_handle<> awaiting;
  };
  void record(VirtualKey key, Direction direction);

  std::vector<KeyEvent> events_;
  std::vector<Waiter> waiters_;
};
