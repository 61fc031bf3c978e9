#include "plovren/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "plovren/run_until_complete.h"
#include "plovren/task.h"
#include "plovren/ui_thread.h"
#include "thread_cpu_time.h"

using namespace std::chrono_literals;
using plovren::EventLoop;

TEST(EventLoop, RunsPostedWorkInOrderOnItsThread) {
  EventLoop loop;
  std::vector<int> order;
  bool on_loop_thread = true;
  for (int i = 0; i < 5; ++i)
    loop.post([&, i] {
      order.push_back(i);
      on_loop_thread = on_loop_thread && loop.in_loop_thread() && &EventLoop::current() == &loop;
    });
  // Work posted by a handler runs after everything already queued.
  loop.post([&] {
    loop.post([&] {
      order.push_back(99);
      loop.stop();
    });
    order.push_back(5);
  });
  loop.run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 99}));
  EXPECT_TRUE(on_loop_thread);
  EXPECT_EQ(EventLoop::current_or_null(), nullptr);
}

TEST(EventLoop, PostFromAnotherThreadWakesTheLoop) {
  plovren::UiThread ui;
  std::promise<std::thread::id> ran_on;
  ui.loop().post([&] { ran_on.set_value(std::this_thread::get_id()); });
  auto result = ran_on.get_future();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_NE(result.get(), std::this_thread::get_id());
}

TEST(EventLoop, PosterQueuesWhileTheLoopLivesAndDropsWorkAfterwards) {
  auto loop = std::make_unique<EventLoop>();
  const plovren::LoopPoster poster = loop->poster();
  int ran = 0;
  EXPECT_TRUE(poster.post([&] {
    ++ran;
    EventLoop::current().stop();
  }));
  loop->run();
  EXPECT_EQ(ran, 1);

  // A worker that answers after the program closed its loop: the work is
  // destroyed unrun instead of reaching freed memory.
  loop.reset();
  auto token = std::make_shared<int>(0);
  std::thread late([&, poster, token = std::move(token)]() mutable {
    std::weak_ptr<int> watch = token;
    EXPECT_FALSE(poster.post([&ran, token = std::move(token)] { ++ran; }));
    EXPECT_TRUE(watch.expired()) << "dropped work must be released";
  });
  late.join();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(plovren::LoopPoster().post([] {}));
}

// The 30 ms timer is set before the 10 ms one, which is therefore due first
// only if setting it came less than 20 ms later. A busy machine may take
// longer between the two calls; such a round shows nothing and is run again.
TEST(EventLoop, TimersFireInDueOrderAndCancelledOnesNever) {
  constexpr int rounds = 10;
  int round = 0;
  for (; round < rounds; ++round) {
    EventLoop loop;
    std::vector<int> fired;
    bool decided = false;
    loop.post([&] {
      const auto start = std::chrono::steady_clock::now();
      loop.call_later(30ms, [&] {
        fired.push_back(30);
        loop.stop();
      });
      loop.call_later(10ms, [&] { fired.push_back(10); });
      decided = std::chrono::steady_clock::now() - start < 20ms;
      auto cancelled = loop.call_later(20ms, [&] { fired.push_back(20); });
      EXPECT_TRUE(cancelled.pending());
      cancelled.cancel();
      cancelled.cancel();
      EXPECT_FALSE(cancelled.pending());
    });
    loop.run();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 20), 0) << "a cancelled timer fired";
    if (!decided) continue;
    EXPECT_EQ(fired, (std::vector<int>{10, 30}));
    break;
  }
  EXPECT_LT(round, rounds) << "no round set its two timers within 20 ms";
}

TEST(EventLoop, DelayWaitsAboutTheRequestedTime) {
  EventLoop loop;
  std::vector<double> errors_ms;
  plovren::run_until_complete(loop, [&]() -> plovren::Task<void> {
    for (int i = 0; i < 10; ++i) {
      auto start = std::chrono::steady_clock::now();
      co_await plovren::delay(20ms);
      std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;
      errors_ms.push_back(waited.count() - 20.0);
    }
  });
  // Never early. Late only as far as the machine is busy: any single delay
  // may be held up by a loaded machine, so the bound is on the median.
  for (double e : errors_ms) EXPECT_GE(e, -0.5) << "a delay ended early";
  std::nth_element(errors_ms.begin(), errors_ms.begin() + errors_ms.size() / 2, errors_ms.end());
  EXPECT_LT(errors_ms[errors_ms.size() / 2], 10.0) << "delays oversleep";
}

TEST(EventLoop, IdleLoopUsesNoCpu) {
  plovren::UiThread ui;
  std::promise<ThreadCpuClock> clock_promise;
  ui.loop().post([&] { clock_promise.set_value(ThreadCpuClock::of_this_thread()); });
  auto clock = clock_promise.get_future().get();
  // A pending far-away timer must not make the loop poll either.
  ui.loop().post([&] { ui.loop().call_later(1h, [] {}); });
  const double before = clock.seconds();
  std::this_thread::sleep_for(1s);  // the measurement itself: one idle second
  const double used = clock.seconds() - before;
  std::printf("UI thread CPU over one idle second: %.3f ms\n", used * 1000);
  EXPECT_LT(used, 0.005);
}
