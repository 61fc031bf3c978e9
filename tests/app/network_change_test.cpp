// The service screen while the network changes, headless: the address goes
// and comes back while the service runs, then changes after the user's Stop.
// The test answers the relay's waits for an address change as the plugin
// would once the network has settled.

#include <gtest/gtest.h>

#include <chrono>

#include "app_under_test.h"
#include "frame_probe.h"
#include "golden.h"
#include "loopback_client.h"

using namespace std::chrono_literals;
using frame_probe::showsStartButton;

namespace {

constexpr std::uint16_t kPort = 22222;
// Long enough for the page transition (150 ms) and any rebuild to settle.
constexpr auto kSettle = 400ms;
// Past a toast's fade-in (200 ms), well before its fade-out (after 2.2 s).
constexpr auto kToastSettle = 400ms;
// Past a whole toast: fade-in, 2 s visible, fade-out.
constexpr auto kToastGone = 2500ms;

testing::AssertionResult matchesGolden(const plovren::Bitmap& frame, const std::string& name) {
  return golden::matches_golden(frame, name, golden::kFrame);
}

}  // namespace

// The network goes and comes back while the service runs, then changes while
// the user has stopped it: the screen shows each state, the relay follows
// unless stopped, and Start takes the address the network has then.
TEST(ServiceScreen, FollowsTheNetworkAndKeepsTheUsersStop) {
  AppUnderTest app(AppUnderTest::Lookup::immediate, "127.0.0.1");
  ASSERT_TRUE(app.start()) << app.error();
  plovren::Bitmap frame;
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == false; }, 10s, &frame))
      << "the service did not start";
  auto client = LoopbackClient::connect(kPort);
  ASSERT_TRUE(client) << "nothing listens on 127.0.0.1:" << kPort;

  // The address is gone: stopped, no address shown, one toast; the
  // connection is closed.
  ASSERT_TRUE(app.changeAddress(std::nullopt, 5s)) << "the relay does not follow the address";
  ASSERT_TRUE(app.advanceUntil(frame_probe::showsToast, 5s, &frame)) << "no toast when the address went";
  frame = app.advance(kToastSettle);
  EXPECT_TRUE(matchesGolden(frame, "service_lookup_failed_toast"));
  EXPECT_TRUE(client->waitForEnd(5s)) << "the connection stayed open";
  EXPECT_FALSE(LoopbackClient::connect(kPort)) << "still listening without an address";

  // It comes back: running again by itself, no further toast.
  frame = app.advance(kToastGone);
  ASSERT_FALSE(frame_probe::showsToast(frame));
  ASSERT_TRUE(app.changeAddress("127.0.0.1", 5s));
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == false; }, 5s, &frame))
      << "the service did not start again when the address came back";
  frame = app.advance(kSettle);
  EXPECT_TRUE(matchesGolden(frame, "service_running"));
  EXPECT_TRUE(LoopbackClient::connect(kPort)) << "nothing listens after the address came back";

  // Stopped by the user, the service stays stopped when the address
  // changes; the screen shows the new address.
  const auto stop = frame_probe::buttonCenter(frame);
  ASSERT_TRUE(stop);
  app.click(*stop);
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == true; }, 5s, &frame));
  ASSERT_TRUE(app.changeAddress("127.0.0.2", 5s));
  EXPECT_FALSE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == false; }, 1500ms, &frame))
      << "the service started by itself after the user's stop";
  frame = app.advance(kSettle);
  EXPECT_TRUE(matchesGolden(frame, "service_stopped_new_address"));
  EXPECT_FALSE(LoopbackClient::connectTo("127.0.0.2", kPort)) << "listening after the user's stop";

  // Start binds the address the network has now.
  const auto start = frame_probe::buttonCenter(frame);
  ASSERT_TRUE(start);
  app.click(*start);
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == false; }, 5s, &frame))
      << "the service did not start";
  EXPECT_TRUE(LoopbackClient::connectTo("127.0.0.2", kPort)) << "Start did not bind the current address";
  EXPECT_FALSE(LoopbackClient::connect(kPort)) << "Start bound the old address";
}
