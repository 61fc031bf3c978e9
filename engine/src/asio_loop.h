#pragma once
// Private to the engine: the Asio context behind an EventLoop. Asio types
// never appear in the engine's public headers.

#include <asio.hpp>
#include <atomic>
#include <mutex>
#include <thread>

#include "plovren/event_loop.h"

namespace plovren {

struct EventLoop::Impl {
  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(context);
  std::atomic<std::thread::id> thread{};
  std::mutex stop_mutex;
  bool stop_requested = false;  // guarded by stop_mutex
};

inline asio::io_context& io_context(EventLoop& loop) { return loop.impl().context; }

}  // namespace plovren
