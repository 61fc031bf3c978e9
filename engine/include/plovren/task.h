#pragma once
// Task<T>: the coroutine type of all asynchronous code on the UI loop.
//
// A task starts eagerly: calling an async function runs its body at once, up
// to its first co_await that really waits, and only then returns the Task.
// The Task can be awaited (the awaiting coroutine resumes when it finishes and
// gets its value or exception) or dropped, in which case the coroutine keeps
// running on its own and frees itself when done. An exception that ends a
// task nobody awaited is reported once on the console and goes no further.

#include <cassert>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace plovren {

// Writes one line about an exception that ended a task nobody awaited.
void report_unhandled_async_error(std::exception_ptr error) noexcept;

namespace detail {

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;  // the Task was dropped before the body finished
  bool done = false;

  std::suspend_never initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      TaskPromiseBase& promise = self.promise();
      promise.done = true;
      if (promise.continuation) return promise.continuation;
      if (promise.detached) {
        if (promise.error) report_unhandled_async_error(promise.error);
        self.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  template <class U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  void return_void() noexcept {}
  void take() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <class T = void>
class Task {
 public:
  struct promise_type : detail::TaskPromise<T> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})), observed_(other.observed_) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = std::exchange(other.handle_, {});
      observed_ = other.observed_;
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return handle_ && handle_.promise().done; }

  // Lets the task run on without anyone waiting for it (same as dropping it).
  void detach() { release(); }

  // The result of a finished task; rethrows its exception. Asserts when the
  // task has not finished yet.
  T result() {
    assert(done() && "Task::result() called before the task finished");
    observed_ = true;
    return handle_.promise().take();
  }

  // Awaitable that waits for the task to finish without taking its result.
  struct CompletionAwaiter {
    std::coroutine_handle<promise_type> handle;
    bool await_ready() const noexcept { return handle.promise().done; }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { handle.promise().continuation = awaiting; }
    void await_resume() const noexcept {}
  };
  CompletionAwaiter completion() const { return CompletionAwaiter{handle_}; }

  bool await_ready() const noexcept { return handle_.promise().done; }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept {
    assert(!handle_.promise().continuation && "a Task can be awaited only once");
    handle_.promise().continuation = awaiting;
  }
  T await_resume() {
    observed_ = true;
    return handle_.promise().take();
  }

 private:
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

  void release() noexcept {
    if (!handle_) return;
    auto& promise = handle_.promise();
    if (promise.done) {
      if (promise.error && !observed_) report_unhandled_async_error(promise.error);
      handle_.destroy();
    } else {
      promise.detached = true;
    }
    handle_ = {};
  }

  std::coroutine_handle<promise_type> handle_;
  bool observed_ = false;
};

}  // namespace plovren
