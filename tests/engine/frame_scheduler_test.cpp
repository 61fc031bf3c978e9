#include "plovren/frame_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "paint_client.h"
#include "plovren/headless_view.h"
#include "plovren/ui_thread.h"
#include "thread_cpu_time.h"

namespace {

using namespace std::chrono_literals;
using plovren::FrameScheduler;
using plovren::FrameTime;
using plovren::HeadlessView;
using plovren::PointerEvent;
using render_test::PaintClient;

TEST(HeadlessFramesTest, FramesOnlyWhenAskedAndAtMostSixtyPerSecond) {
  HeadlessView view({100, 50}, 1.5f);
  PaintClient client;
  view.set_client(&client);
  ASSERT_EQ(client.metrics.size(), 1u);
  EXPECT_EQ(client.metrics[0].pixel_ratio, 1.5f);

  view.pump();  // the first frame, asked for by attaching
  ASSERT_EQ(view.frame_count(), 1);
  EXPECT_EQ(view.frame().width(), 150);
  EXPECT_EQ(view.frame().height(), 75);

  view.advance(10s);  // nothing dirty: no frames
  EXPECT_EQ(view.frame_count(), 1);

  // An animation asks for the next frame in every frame: one frame per
  // interval of stepped time, each handed its own frame time.
  client.on_begin_frame = [&](FrameTime) { client.host().request_frame(); };
  client.host().request_frame();
  view.advance(1s);
  EXPECT_EQ(view.frame_count(), 1 + 60);
  for (std::size_t i = 2; i < client.frame_times.size(); ++i) {
    EXPECT_EQ(client.frame_times[i] - client.frame_times[i - 1], FrameScheduler::kFrameInterval);
  }
  client.on_begin_frame = nullptr;
  view.advance(1s);  // the last request is served, then quiet
  int settled = view.frame_count();
  view.advance(5s);
  EXPECT_EQ(view.frame_count(), settled);
}

TEST(HeadlessFramesTest, TimedRequestsRunAtTheirTimeEachOnce) {
  HeadlessView view({10, 10});
  PaintClient client;
  view.set_client(&client);
  view.pump();
  FrameTime start = view.now();
  client.host().request_frame_at(start + 2s);
  client.host().request_frame_at(start + 500ms);
  client.host().request_frame_at(start + 500ms);
  view.advance(3s);
  ASSERT_EQ(client.frame_times.size(), 3u);
  EXPECT_EQ(client.frame_times[1], start + 500ms);
  EXPECT_EQ(client.frame_times[2], start + 2s);
  // A time already past runs in the next frame.
  client.host().request_frame_at(start);
  view.pump();
  EXPECT_EQ(client.frame_times.size(), 4u);
}

TEST(HeadlessFramesTest, MetricsAndPointersReachTheClient) {
  HeadlessView view({100, 50});
  PaintClient client;
  view.set_client(&client);
  view.pump();
  view.resize({200, 80}, 1.25f);
  ASSERT_EQ(client.metrics.size(), 2u);
  EXPECT_EQ(client.metrics[1].size, (plovren::Size{200, 80}));
  view.advance(FrameScheduler::kFrameInterval);
  EXPECT_EQ(view.frame().width(), 250);
  EXPECT_EQ(view.frame().height(), 100);

  view.click({12.5f, 7});
  ASSERT_EQ(client.pointers.size(), 2u);
  EXPECT_EQ(client.pointers[0].kind, PointerEvent::Kind::down);
  EXPECT_EQ(client.pointers[1].kind, PointerEvent::Kind::up);
  EXPECT_EQ(client.pointers[1].position.x, 12.5f);

  view.set_client(nullptr);
  view.resize({300, 80}, 1);
  view.advance(1s);
  EXPECT_EQ(view.frame().width(), 250);  // detached: no more frames
}

// Whether a frame is the screen at rest: only the frame after which nothing
// is asked for, now or later, and a request after it wakes the scheduler
// once, before the next frame is made.
TEST(HeadlessFramesTest, TellsTheFrameAtRestAndWhenItEnds) {
  PaintClient client;
  std::vector<bool> idle_at_present;
  FrameScheduler* self = nullptr;
  FrameScheduler scheduler(nullptr, [&](plovren::Bitmap&) { idle_at_present.push_back(self->idle()); });
  self = &scheduler;
  int wakes = 0;
  scheduler.set_on_wake([&] { ++wakes; });
  scheduler.set_metrics({{20, 10}, 1, 1});
  scheduler.set_client(&client);
  FrameTime now{0};
  const auto step = [&] {
    const auto due = scheduler.next_frame_due();
    ASSERT_TRUE(due);
    now = std::max(now + FrameScheduler::kFrameInterval, *due);
    scheduler.set_stepped_now(now);
    scheduler.run_frame(now);
  };

  ASSERT_NO_FATAL_FAILURE(step());
  EXPECT_EQ(idle_at_present, std::vector<bool>{true});
  EXPECT_EQ(wakes, 0);  // the first frame was asked for before any rest

  // An animation of three frames: each asks for the next, the last does not.
  int left = 3;
  client.on_begin_frame = [&](FrameTime) {
    if (--left > 0) client.host().request_frame();
  };
  client.host().request_frame();
  client.host().request_frame();
  EXPECT_EQ(wakes, 1);
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(step());
  EXPECT_EQ(idle_at_present, (std::vector<bool>{true, false, false, true}));
  EXPECT_FALSE(scheduler.next_frame_due());

  // A frame asked for at a later time: not at rest until that frame ran.
  client.on_begin_frame = nullptr;
  client.host().request_frame_at(now + 1s);
  EXPECT_EQ(wakes, 2);
  EXPECT_FALSE(scheduler.idle());
  client.host().request_frame();
  ASSERT_NO_FATAL_FAILURE(step());
  ASSERT_NO_FATAL_FAILURE(step());
  EXPECT_EQ(idle_at_present, (std::vector<bool>{true, false, false, true, false, true}));
  EXPECT_EQ(wakes, 2);
  scheduler.set_client(nullptr);
}

// The real-time clock: a scheduler on a UI thread sleeps between frames.
class RealTimeFramesTest : public testing::Test {
 protected:
  template <typename Fn>
  auto on_ui(Fn fn) {
    std::promise<decltype(fn())> done;
    ui.loop().post([&] {
      if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        done.set_value();
      } else {
        done.set_value(fn());
      }
    });
    return done.get_future().get();
  }

  plovren::UiThread ui;
};

TEST_F(RealTimeFramesTest, IdleMeansNoFramesAndNoCpuAndAnimationIsCapped) {
  PaintClient client;
  std::promise<void> first_frame;
  std::unique_ptr<FrameScheduler> scheduler;
  ThreadCpuClock ui_cpu = on_ui([&] { return ThreadCpuClock::of_this_thread(); });
  on_ui([&] {
    scheduler = std::make_unique<FrameScheduler>(&ui.loop(), [&](plovren::Bitmap&) {
      if (scheduler->frame_count() == 1) first_frame.set_value();
    });
    scheduler->set_metrics({{729, 540}, 1, 1});
    scheduler->set_client(&client);
  });
  first_frame.get_future().get();

  // Idle: measured over half a second, nothing is painted and the UI thread
  // uses (next to) no CPU.
  double cpu_before = ui_cpu.seconds();
  std::this_thread::sleep_for(500ms);
  double idle_cpu = ui_cpu.seconds() - cpu_before;
  EXPECT_EQ(on_ui([&] { return scheduler->frame_count(); }), 1);
  EXPECT_LT(idle_cpu, 0.005);
  std::printf("idle UI thread CPU over 500 ms: %.3f ms\n", idle_cpu * 1000);

  // Animating for 18 frames (300 ms at the cap): never more than 60 frames
  // per second, however long a loaded machine takes for them.
  constexpr int animated_frames = 18;
  int begun = 0;
  std::promise<void> animated;
  auto start = std::chrono::steady_clock::now();
  on_ui([&] {
    client.on_begin_frame = [&](FrameTime) {
      if (++begun == animated_frames)
        animated.set_value();
      else
        scheduler->request_frame();
    };
    scheduler->request_frame();
  });
  const bool finished = animated.get_future().wait_for(20s) == std::future_status::ready;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  on_ui([&] { client.on_begin_frame = nullptr; });
  ASSERT_TRUE(finished) << "the animation stopped after " << on_ui([&] { return begun; }) << " frames";
  int frames = on_ui([&] { return scheduler->frame_count(); }) - 1;
  EXPECT_EQ(frames, animated_frames);
  EXPECT_LE(frames, elapsed * 60 + 2);
  const auto frame_times = on_ui([&] { return client.frame_times; });
  for (std::size_t i = 2; i < frame_times.size(); ++i) {
    EXPECT_GE(frame_times[i] - frame_times[i - 1], FrameScheduler::kFrameInterval);
  }
  on_ui([&] { scheduler.reset(); });
}

}  // namespace
