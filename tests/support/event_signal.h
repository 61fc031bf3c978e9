#pragma once
// Signal: lets a test coroutine wait for a condition that callbacks on the
// same EventLoop make true, without polling. Whoever changes something calls
// notify(); the waiting coroutine resumes in a later turn once its
// condition holds.

#include <coroutine>
#include <functional>

#include <plovren/event_loop.h>

class Signal {
 public:
  // Awaitable; holds a plain pointer (see the engine's note on owning
  // awaiter temporaries under g++ 12).
  class Awaiter {
   public:
    explicit Awaiter(Signal* signal) : signal_(signal) {}
    bool await_ready() const { return signal_->condition_(); }
    void await_suspend(std::coroutine_handle<> awaiting) { signal_->waiting_ = awaiting; }
    void await_resume() const noexcept {}

   private:
    Signal* signal_;
  };

  // One waiter at a time.
  Awaiter until(std::function<bool()> condition) {
    condition_ = std::move(condition);
    return Awaiter(this);
  }

  void notify() {
    if (!waiting_ || !condition_()) return;
    auto awaiting = waiting_;
    waiting_ = {};
    plovren::EventLoop::current().post([awaiting] { awaiting.resume(); });
  }

 private:
  std::function<bool()> condition_;
  std::coroutine_handle<> waiting_;
};
