#pragma once
// Runs a loop on the calling thread until one task finishes: for tools,
// tests and benchmarks that drive async code from an ordinary function.

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "plovren/event_loop.h"
#include "plovren/task.h"

namespace plovren {

class TimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
template <class T>
struct Outcome {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;
  bool waiting = true;  // false once the caller gave up
};

template <class T>
Task<void> settle(Task<T> task, std::shared_ptr<Outcome<T>> outcome, EventLoop& loop) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      outcome->value.emplace(true);
    } else {
      outcome->value.emplace(co_await task);
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  if (outcome->waiting) loop.stop();
}
}  // namespace detail

// Calls make_task() inside the loop, runs the loop until the task is done and
// returns its value (or rethrows its exception). Throws TimeoutError when the
// task has not finished within the limit; the task then runs on whenever the
// loop runs again.
template <class MakeTask>
auto run_until_complete(EventLoop& loop, MakeTask make_task,
                        std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  using TaskType = std::invoke_result_t<MakeTask&>;
  using T = decltype(std::declval<TaskType&>().result());
  auto outcome = std::make_shared<detail::Outcome<T>>();
  bool timed_out = false;
  TimerHandle watchdog;
  loop.post([&] {
    watchdog = loop.call_later(limit, [&] {
      timed_out = true;
      loop.stop();
    });
    detail::settle<T>(make_task(), outcome, loop).detach();
  });
  loop.run();
  watchdog.cancel();
  outcome->waiting = false;
  if (timed_out || (!outcome->value && !outcome->error)) throw TimeoutError("task did not finish in time");
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

}  // namespace plovren
