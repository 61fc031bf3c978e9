/*
 * The tests fix when a Task runs and where its outcome goes. A call runs the body up to its first
 * real wait, the loop resumes it later, and the value or exception is handed to whoever awaits it.
 * A task that nobody awaits still runs to its end, and its failure is written to stderr, which the
 * tests capture to compare the exact text.
 */
#include "plovren/task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "plovren/event_loop.h"
#include "plovren/run_until_complete.h"

using namespace std::chrono_literals;
using plovren::EventLoop;
using plovren::Task;

namespace {

Task<int> steps(std::vector<std::string>& log) {
  log.push_back("before first wait");
  co_await plovren::delay(1ms);
  log.push_back("after first wait");
  co_return 42;
}

Task<void> fails_after_wait() {
  co_await plovren::next_turn();
  throw std::runtime_error("boom");
}

Task<void> fails_at_once() {
  throw std::runtime_error("at once");
  // Never reached, but its presence makes the function a coroutine. Without it the exception would
  // leave the call directly instead of being stored in the task.
  co_return;
}

}  // namespace

TEST(Task, RunsSynchronouslyUpToItsFirstWait) {
  EventLoop loop;
  std::vector<std::string> log;
  int value = plovren::run_until_complete(loop, [&]() -> Task<int> {
    auto task = steps(log);
    // The body ran up to its first co_await before the call returned.
    EXPECT_EQ(log, std::vector<std::string>{"before first wait"});
    EXPECT_FALSE(task.done());
    co_return co_await task;
  });
  EXPECT_EQ(value, 42);
  EXPECT_EQ(log.back(), "after first wait");
}

TEST(Task, ATaskWithoutWaitsIsDoneWhenTheCallReturns) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    auto immediate = []() -> Task<int> { co_return 7; }();
    EXPECT_TRUE(immediate.done());
    EXPECT_EQ(co_await immediate, 7);
  });
}

TEST(Task, AwaitingRethrowsTheTasksException) {
  EventLoop loop;
  testing::internal::CaptureStderr();
  plovren::run_until_complete(loop, []() -> Task<void> {
    EXPECT_THROW(co_await fails_after_wait(), std::runtime_error);
    EXPECT_THROW(co_await fails_at_once(), std::runtime_error);
  });
  // An awaited failure is the awaiting code's business: no report.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Task, AFailureNobodyAwaitsIsReportedOnceAndGoesNoFurther) {
  EventLoop loop;
  testing::internal::CaptureStderr();
  plovren::run_until_complete(loop, []() -> Task<void> {
    fails_after_wait();  // dropped while still running
    fails_at_once();     // dropped after it already failed
    co_await plovren::delay(5ms);
  });
  const std::string err = testing::internal::GetCapturedStderr();
  // "at once" comes first although it was dropped second: that task had already failed when
  // dropped, while "boom" is thrown only in a later turn.
  EXPECT_EQ(err,
            "Unhandled exception in async task: at once\n"
            "Unhandled exception in async task: boom\n");
}

TEST(Task, ADroppedTaskRunsToItsEnd) {
  EventLoop loop;
  int counter = 0;
  plovren::run_until_complete(loop, [&]() -> Task<void> {
    // The counter is passed as a parameter, not captured, because the lambda object dies at the
    // end of this statement while the coroutine frame, which keeps its parameters, lives on.
    [](int& c) -> Task<void> {
      for (int i = 0; i < 3; ++i) {
        co_await plovren::delay(1ms);
        ++c;
      }
    }(counter);
    EXPECT_EQ(counter, 0);
    // Nothing holds the dropped task; it still gets all its turns.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (counter < 3 && std::chrono::steady_clock::now() < deadline) co_await plovren::delay(1ms);
  });
  EXPECT_EQ(counter, 3);
}

TEST(RunUntilComplete, GivesUpAfterItsLimit) {
  EventLoop loop;
  // The 200 ms task is given up after 20 ms but stays on the loop, so the 300 ms run below
  // outlasts what remains of it.
  EXPECT_THROW(plovren::run_until_complete(
                   loop, []() -> Task<void> { co_await plovren::delay(200ms); }, 20ms),
               plovren::TimeoutError);
  // The abandoned task still finishes (and frees itself) once the loop runs on.
  plovren::run_until_complete(loop, []() -> Task<void> { co_await plovren::delay(300ms); });
}
