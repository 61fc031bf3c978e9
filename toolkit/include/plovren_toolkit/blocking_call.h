#pragma once
// run_blocking: runs a blocking function (file or network I/O) on a thread of
// its own and resumes the awaiting coroutine on the loop it was called from,
// so that the UI loop never waits for storage or the network.
//
// A worker that finishes after its loop is gone (the program closed during a
// slow request) drops its completion instead of touching the loop. Calls are
// rare (opening the preference file, an HTTP request), so a thread per call is
// cheaper than keeping a pool around.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "plovren/event_loop.h"
#include "plovren/task.h"

namespace plovren {

namespace detail {

struct BlockingCall {
  std::function<void()> work;
  std::exception_ptr error;
};

// Holds a raw pointer to the caller's shared state: an awaiter with an owning
// member is destroyed twice by g++ 12 when built as a temporary.
struct BlockingCallAwaiter {
  std::shared_ptr<BlockingCall>* call;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> caller) {
    LoopPoster loop = EventLoop::current().poster();
    std::thread([shared = *call, loop, caller]() mutable {
      try {
        shared->work();
      } catch (...) {
        shared->error = std::current_exception();
      }
      // Let go of the call before the caller can resume: the caller then
      // holds the last reference, so what the work threw is released on the
      // caller's thread, after the caller has read it. (Its count lives in
      // the C++ runtime, which a thread checker cannot see.)
      shared.reset();
      loop.post([caller] { caller.resume(); });
    }).detach();
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Runs work on a worker thread; completes on the calling loop once it has
// returned, rethrowing what it threw. Must be called on a loop thread.
inline Task<void> run_blocking(std::function<void()> work) {
  auto call = std::make_shared<detail::BlockingCall>();
  call->work = std::move(work);
  detail::BlockingCallAwaiter awaiter{&call};
  co_await awaiter;
  if (call->error) std::rethrow_exception(call->error);
}

}  // namespace plovren
