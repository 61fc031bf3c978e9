#pragma once
// EventLoop: the single-threaded loop on which all application code runs.
// Everything posted, every timer and every socket completion runs on the
// thread inside run(), one at a time; only post() may be called from other
// threads. With nothing to do the thread sleeps in the OS: no polling.

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace plovren {

namespace detail {
struct TimerState;
struct PostGate;
}  // namespace detail

// Posts to a loop from a thread that may outlive it, such as a worker whose
// answer comes after the program began to close: while the loop exists the
// work is queued; once it is gone the work is destroyed unrun on the calling
// thread. Copyable; an empty poster drops everything.
class LoopPoster {
 public:
  LoopPoster() = default;
  explicit LoopPoster(std::shared_ptr<detail::PostGate> gate) : gate_(std::move(gate)) {}
  // False when the work was dropped because the loop no longer exists.
  bool post(std::function<void()> fn) const;

 private:
  std::shared_ptr<detail::PostGate> gate_;
};

// A pending one-shot timer; cancel() is safe after it fired and safe twice.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
  void cancel();
  bool pending() const;

 private:
  std::shared_ptr<detail::TimerState> state_;
};

class EventLoop {
 public:
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop running on the calling thread; asserts when there is none.
  static EventLoop& current();
  static EventLoop* current_or_null();

  // Runs handlers until stop() is called. Sets current() for this thread.
  void run();
  // Makes run() return after the handler in progress; callable from any thread.
  void stop();
  bool stopped() const;
  bool in_loop_thread() const;

  // Queues fn to run on the loop thread in a later turn; thread-safe, but
  // the caller must know the loop still exists (else use poster()).
  void post(std::function<void()> fn);
  LoopPoster poster() const { return LoopPoster(gate_); }

  // Runs fn once after the delay, on the loop thread.
  TimerHandle call_later(std::chrono::nanoseconds delay, std::function<void()> fn);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<detail::PostGate> gate_;
};

// Awaitable pause on the current loop: co_await delay(20ms).
class DelayAwaiter {
 public:
  explicit DelayAwaiter(std::chrono::nanoseconds duration) : duration_(duration) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    EventLoop::current().call_later(duration_, [awaiting] { awaiting.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  std::chrono::nanoseconds duration_;
};

inline DelayAwaiter delay(std::chrono::nanoseconds duration) { return DelayAwaiter(duration); }

// Awaitable that resumes in a later turn of the current loop.
struct YieldAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    EventLoop::current().post([awaiting] { awaiting.resume(); });
  }
  void await_resume() const noexcept {}
};
inline YieldAwaiter next_turn() { return {}; }

}  // namespace plovren
