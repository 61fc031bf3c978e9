// The application from its entry to a typed barcode, headless: start page,
// service screen, a barcode over loopback, stop and start by clicks. The
// address lookup is held until the test answers it, so that every state of
// the screen can be looked at before the next one comes.

#include <gtest/gtest.h>

#include <chrono>

#include "app_under_test.h"
#include "frame_probe.h"
#include "golden.h"
#include "key_lines.h"
#include "loopback_client.h"
#include "stdout_tap.h"

using namespace std::chrono_literals;
using frame_probe::showsStartButton;

namespace {

constexpr std::uint16_t kPort = 22222;
const std::string kBarcode = R"({"type":"BARCODE","data":"69012345"})";

// Long enough for the page transition (150 ms) and any rebuild to settle.
constexpr auto kSettle = 400ms;

testing::AssertionResult matchesGolden(const plovren::Bitmap& frame, const std::string& name) {
  return golden::matches_golden(frame, name, golden::kFrame);
}

}  // namespace

TEST(ServiceScreen, OpensAfterTheStartPageRunsTheRelayAndStopsAndStartsByClicks) {
  StdoutTap tap;
  ASSERT_TRUE(tap.active());
  AppUnderTest app(AppUnderTest::Lookup::held, std::nullopt);
  ASSERT_TRUE(app.start()) << app.error();

  // The start page: blank white from its first frame on.
  plovren::Bitmap frame;
  const auto firstFrame = app.advanceUntil([](const plovren::Bitmap&) { return true; }, 5s, &frame);
  ASSERT_TRUE(firstFrame) << "no first frame";
  EXPECT_EQ(frame.width(), 729);
  EXPECT_EQ(frame.height(), 540);
  EXPECT_TRUE(frame_probe::isUniform(frame, frame_probe::kWhite));
  EXPECT_TRUE(matchesGolden(frame, "start_page"));
  EXPECT_EQ(app.routeNames(), std::vector<std::string>{"/"});

  // Two seconds after that frame the service screen is pushed on top.
  const auto pushed = app.advanceUntil(
      [](const plovren::Bitmap& f) { return !frame_probe::isUniform(f, frame_probe::kWhite); }, 6s, &frame);
  ASSERT_TRUE(pushed) << "the service screen did not open";
  const auto opened = std::chrono::duration_cast<std::chrono::milliseconds>(*pushed - *firstFrame);
  EXPECT_GE(opened, 2000ms);
  EXPECT_LT(opened, 3000ms);
  RecordProperty("service_screen_after_first_frame_ms", std::to_string(opened.count()));
  EXPECT_EQ(app.routeNames(), (std::vector<std::string>{"/", "/HomePage"}));

  // Its first state: stopped, no address yet; the lookup waits for the test.
  frame = app.advance(kSettle);
  EXPECT_EQ(showsStartButton(frame), true);
  EXPECT_TRUE(matchesGolden(frame, "service_stopped_no_address"));
  ASSERT_TRUE(app.waitForLookups(1, 5s));

  // The address comes, the bind succeeds: running, with the stop button.
  app.answerLookup("127.0.0.1");
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == false; }, 5s, &frame))
      << "the service did not start";
  frame = app.advance(kSettle);
  EXPECT_TRUE(matchesGolden(frame, "service_running"));

  // A barcode is answered and typed: its digits, then Enter.
  auto first = LoopbackClient::connect(kPort);
  ASSERT_TRUE(first) << "nothing listens on 127.0.0.1:" << kPort;
  ASSERT_TRUE(first->send(kBarcode));
  EXPECT_EQ(first->nextAnswer(5s), R"({"code":0,"data":"SUCCESS"})");
  EXPECT_TRUE(tap.wait_for("VK_RETURN up", 5s));
  EXPECT_EQ(keyEvents(tap.text()), typedEvents("69012345"));

  // A second client from another loopback address: the relay keeps one
  // connection per client address, so both stay open until the stop.
  auto second = LoopbackClient::connect(kPort, "127.0.0.2");
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->send(R"({"type":"HANDSHAKE"})"));
  EXPECT_EQ(second->nextAnswer(5s), R"({"code":0,"data":"HELLO"})");

  // Stop: every connection ends, the listener goes, the start button shows.
  const auto stop = frame_probe::buttonCenter(frame);
  ASSERT_TRUE(stop);
  app.click(*stop);
  EXPECT_TRUE(first->waitForEnd(5s)) << "the first client's connection stayed open";
  EXPECT_TRUE(second->waitForEnd(5s)) << "the second client's connection stayed open";
  EXPECT_FALSE(LoopbackClient::connect(kPort)) << "the listener is still open after the stop";
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == true; }, 5s, &frame));
  frame = app.advance(kSettle);
  EXPECT_TRUE(matchesGolden(frame, "service_stopped"));

  // Start again: the address is looked up afresh (the network may have
  // changed while the service was stopped).
  const auto start = frame_probe::buttonCenter(frame);
  ASSERT_TRUE(start);
  app.click(*start);
  ASSERT_TRUE(app.waitForLookups(2, 5s)) << "the start did not look the address up";
  app.answerLookup("127.0.0.1");
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return showsStartButton(f) == false; }, 5s, &frame))
      << "the service did not start again";
  frame = app.advance(kSettle);
  EXPECT_TRUE(matchesGolden(frame, "service_running"));
  EXPECT_EQ(app.lookups(), 2);
  auto again = LoopbackClient::connect(kPort);
  ASSERT_TRUE(again) << "nothing listens after the restart";
  ASSERT_TRUE(again->send(R"({"type":"HEARTBEAT"})"));
  EXPECT_EQ(again->nextAnswer(5s), R"({"code":0,"data":"OK"})");
  EXPECT_EQ(app.routeNames(), (std::vector<std::string>{"/", "/HomePage"}));
}
