#include "plovren/event_loop.h"

#include <cassert>
#include <csignal>
#include <mutex>

#include "asio_loop.h"

#ifdef _WIN32
#include <timeapi.h>
#include <windows.h>
#endif

namespace plovren {

namespace {
thread_local EventLoop* current_loop = nullptr;

#ifdef _WIN32
// Windows wakes timers on its default 15.6 ms tick, which would stretch a
// 20 ms pause to 31 ms. While a short timer is pending we ask for a 1 ms tick
// and give it back afterwards, so an idle program keeps the default.
constexpr auto short_timer_limit = std::chrono::milliseconds(100);
std::atomic<int> short_timers{0};
void begin_short_timer() {
  if (short_timers.fetch_add(1) == 0) timeBeginPeriod(1);
}
void end_short_timer() {
  if (short_timers.fetch_sub(1) == 1) timeEndPeriod(1);
}
#endif
}  // namespace

namespace detail {
struct PostGate {
  std::mutex mutex;
  EventLoop* loop = nullptr;  // guarded by mutex; cleared when the loop goes
};

struct TimerState {
  explicit TimerState(asio::io_context& context) : timer(context) {}
  asio::steady_timer timer;
  std::function<void()> fn;
  bool fired = false;
  bool cancelled = false;
  bool short_tick = false;

  void finish() {
#ifdef _WIN32
    if (short_tick) end_short_timer();
#endif
    short_tick = false;
  }
};
}  // namespace detail

void TimerHandle::cancel() {
  if (!state_ || state_->fired || state_->cancelled) return;
  state_->cancelled = true;
  state_->fn = nullptr;
  state_->timer.cancel();
}

bool TimerHandle::pending() const { return state_ && !state_->fired && !state_->cancelled; }

bool LoopPoster::post(std::function<void()> fn) const {
  if (!gate_) return false;
  {
    std::lock_guard lock(gate_->mutex);
    if (gate_->loop) {
      gate_->loop->post(std::move(fn));
      return true;
    }
  }
  return false;  // fn is destroyed here, outside the lock
}

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()), gate_(std::make_shared<detail::PostGate>()) {
  gate_->loop = this;
#ifndef _WIN32
  // A write to a connection whose peer has gone must become an error, not a
  // process-ending signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

EventLoop::~EventLoop() {
  // Once this returns no poster reaches the context any more; work posted
  // before is destroyed unrun along with the context.
  std::lock_guard lock(gate_->mutex);
  gate_->loop = nullptr;
}

EventLoop& EventLoop::current() {
  assert(current_loop && "no EventLoop runs on this thread");
  return *current_loop;
}

EventLoop* EventLoop::current_or_null() { return current_loop; }

void EventLoop::run() {
  EventLoop* previous = current_loop;
  current_loop = this;
  {
    // A stop() that came before run() ends this run at once; a stop() from
    // an earlier run does not carry over.
    std::lock_guard lock(impl_->stop_mutex);
    if (impl_->stop_requested) {
      impl_->stop_requested = false;
      current_loop = previous;
      return;
    }
    impl_->context.restart();
  }
  impl_->thread = std::this_thread::get_id();
  impl_->context.run();
  impl_->thread = std::thread::id{};
  {
    std::lock_guard lock(impl_->stop_mutex);
    impl_->stop_requested = false;
  }
  current_loop = previous;
}

void EventLoop::stop() {
  std::lock_guard lock(impl_->stop_mutex);
  impl_->stop_requested = true;
  impl_->context.stop();
}

bool EventLoop::stopped() const { return impl_->context.stopped(); }

bool EventLoop::in_loop_thread() const { return impl_->thread.load() == std::this_thread::get_id(); }

void EventLoop::post(std::function<void()> fn) { asio::post(impl_->context, std::move(fn)); }

TimerHandle EventLoop::call_later(std::chrono::nanoseconds delay, std::function<void()> fn) {
  auto state = std::make_shared<detail::TimerState>(impl_->context);
  state->fn = std::move(fn);
#ifdef _WIN32
  if (delay < short_timer_limit) {
    state->short_tick = true;
    begin_short_timer();
  }
#endif
  state->timer.expires_after(delay);
  state->timer.async_wait([state](const asio::error_code&) {
    state->finish();
    if (state->cancelled) return;
    state->fired = true;
    auto callback = std::move(state->fn);
    state->fn = nullptr;
    if (callback) callback();
  });
  return TimerHandle(state);
}

}  // namespace plovren
