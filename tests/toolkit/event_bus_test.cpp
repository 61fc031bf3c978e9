/*
 * Checks that events fired on a bus reach listeners chosen by C++ type, and who misses them. The
 * tests fire from inside a loop turn through in_loop and look at counters or strings once it has
 * returned. Subscriptions stay in locals, so they last until the end of their test.
 */
#include "plovren_toolkit/ui/event_bus.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "plovren/event_loop.h"

namespace plovren::ui {
namespace {

struct Ping : BusEvent {
  int value = 0;
};
struct LoudPing : Ping {};
struct Pong : BusEvent {};

class EventBusTest : public ::testing::Test {
 protected:
  // Runs fn inside the loop, then a bounded number of later turns.
  void in_loop(const std::function<void()>& fn) {
    // fn is only queued here and runs inside the first run() below. What fn posts lands behind the
    // stop already queued, so the further rounds are there to let it run.
    loop_.post(fn);
    for (int round = 0; round < 4; ++round) {
      loop_.post([this] { loop_.stop(); });
      loop_.run();
    }
  }
  // Declared before bus_, so the bus is destroyed first, while its loop still exists.
  EventLoop loop_;
  EventBus bus_;
};

TEST_F(EventBusTest, DeliversInALaterTurnToListenersOfTheEventsType) {
  std::vector<std::string> seen;
  auto pings = bus_.on<Ping>().listen([&](const Ping& ping) { seen.push_back("ping " + std::to_string(ping.value)); });
  auto pongs = bus_.on<Pong>().listen([&](const Pong&) { seen.push_back("pong"); });
  auto all = bus_.on<BusEvent>().listen([&](const BusEvent&) { seen.push_back("any"); });

  in_loop([&] {
    Ping ping;
    ping.value = 7;
    bus_.fire(ping);
    bus_.fire(LoudPing{});
    // Nothing is handed over inside the posting call.
    EXPECT_TRUE(seen.empty());
  });
  // LoudPing reaches the Ping listener through its base, with value still 0, and both events reach
  // the BusEvent listener. Both listeners get the first event before either gets the second.
  EXPECT_EQ(seen, (std::vector<std::string>{"ping 7", "any", "ping 0", "any"}));
}

TEST_F(EventBusTest, CancelledAndLateListenersGetNothing) {
  int early = 0, late = 0, cancelled = 0;
  auto keep = bus_.on<Ping>().listen([&](const Ping&) { ++early; });
  auto gone = bus_.on<Ping>().listen([&](const Ping&) { ++cancelled; });
  Subscription later;
  in_loop([&] {
    bus_.fire(Ping{});
    // Cancelled after posting but before delivery: still nothing arrives.
    gone.cancel();
    // A second cancel must do no harm.
    gone.cancel();
    // Subscribed after the fire but before the delivery, so it must miss the event.
    later = bus_.on<Ping>().listen([&](const Ping&) { ++late; });
  });
  EXPECT_EQ(early, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(late, 0);
  EXPECT_FALSE(gone.active());
  EXPECT_EQ(bus_.listener_count(), 2u);
}

TEST_F(EventBusTest, AnEventWithoutListenersIsNotKept) {
  int received = 0;
  in_loop([&] { bus_.fire(Ping{}); });
  auto subscription = bus_.on<Ping>().listen([&](const Ping&) { ++received; });
  // Gives a wrongly kept event the turns it would need to show up.
  in_loop([] {});
  EXPECT_EQ(received, 0);
}

TEST_F(EventBusTest, AFailingHandlerDoesNotKeepTheEventFromOthers) {
  int second = 0;
  auto first = bus_.on<Ping>().listen([](const Ping&) { throw std::runtime_error("handler failed"); });
  auto other = bus_.on<Ping>().listen([&](const Ping&) { ++second; });
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  in_loop([&] { bus_.fire(Ping{}); });
  // The streams are joined because the test does not fix which one carries the report.
  std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(second, 1);
  EXPECT_NE(report.find("handler failed"), std::string::npos) << report;
}

}  // namespace
}  // namespace plovren::ui
