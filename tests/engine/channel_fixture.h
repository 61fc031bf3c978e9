#pragma once
// A UI loop on a thread of its own and the test's thread as the platform
// thread, as in the hosts: plugin handlers run on the test thread while the
// coroutine under test runs on the UI loop.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>

#include "plovren/messenger.h"
#include "plovren/platform_runner.h"
#include "plovren/plugin_registry.h"
#include "plovren/run_until_complete.h"

struct ChannelFixture : testing::Test {
  plovren::QueuePlatformRunner platform;
  plovren::EventLoop ui;
  plovren::Messenger messenger{ui, platform};
  plovren::PluginRegistry registry{messenger};

  // Runs make_task() on the UI loop and the platform queue on this thread
  // until the task is done (10 s at most); returns its value or rethrows.
  template <class MakeTask>
  auto run_on_ui(MakeTask make_task) {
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
      platform.stop();
    });
    platform.run();
    ui_thread.join();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<Result>) return std::move(*out);
  }
};
