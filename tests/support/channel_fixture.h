#pragma once
// A UI loop on a thread of its own and the test's thread as the platform
// thread, as in the hosts: plugin handlers run on the test thread while the
// coroutine under test runs on the UI loop.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "plovren/messenger.h"
#include "plovren/platform_runner.h"
#include "plovren/plugin_registry.h"
#include "plovren/run_until_complete.h"

// Runs make_task() on `ui` on a thread of its own while `pump()` serves the
// platform side on this thread; the UI thread calls `stop_pump()` once the
// task is done (10 s at most). `pump()` returns false when it gave up
// waiting. Returns the task's value or rethrows what it threw.
template <class MakeTask, class Pump, class StopPump>
auto run_task_on_ui_thread(plovren::EventLoop& ui, MakeTask make_task, Pump pump, StopPump stop_pump) {
  using Result = decltype(plovren::run_until_complete(ui, make_task));
  std::optional<std::conditional_t<std::is_void_v<Result>, int, Result>> out;
  std::exception_ptr error;
  std::thread ui_thread([&] {
    try {
      if constexpr (std::is_void_v<Result>)
        plovren::run_until_complete(ui, make_task, std::chrono::seconds(10));
      else
        out = plovren::run_until_complete(ui, make_task, std::chrono::seconds(10));
    } catch (...) {
      error = std::current_exception();
    }
    stop_pump();
  });
  const bool pumped = pump();
  ui_thread.join();
  if (!pumped) throw std::runtime_error("the message pump timed out");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<Result>) return std::move(*out);
}

struct ChannelFixture : testing::Test {
  plovren::QueuePlatformRunner platform;
  plovren::EventLoop ui;
  plovren::Messenger messenger{ui, platform};
  plovren::PluginRegistry registry{messenger};

  // Runs make_task() on the UI loop and the platform queue on this thread
  // until the task is done (10 s at most); returns its value or rethrows.
  template <class MakeTask>
  auto run_on_ui(MakeTask make_task) {
    return run_task_on_ui_thread(
        ui, make_task,
        [this] {
          platform.run();
          return true;
        },
        [this] { platform.stop(); });
  }
};
