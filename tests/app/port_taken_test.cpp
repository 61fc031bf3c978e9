// The service screen when another program already listens on the relay's
// address and port: the toast names the taken port and the screen stays in
// the stopped state, with the address it found.

#include <gtest/gtest.h>

#include <chrono>

#include "app_under_test.h"
#include "frame_probe.h"
#include "golden.h"
#include "loopback_client.h"

using namespace std::chrono_literals;

TEST(ServiceScreen, ATakenPortShowsTheToastAndTheStoppedState) {
  PortHolder taken(22222);
  ASSERT_TRUE(taken.holding()) << "127.0.0.1:22222 is taken by someone other than this test";
  AppUnderTest app(AppUnderTest::Lookup::immediate, "127.0.0.1");
  ASSERT_TRUE(app.start()) << app.error();

  plovren::Bitmap frame;
  ASSERT_TRUE(app.advanceUntil(frame_probe::showsToast, 8s, &frame)) << "no toast after the failed bind";
  // Past the toast's fade-in (200 ms), well before its fade-out.
  frame = app.advance(400ms);
  EXPECT_TRUE(golden::matches_golden(frame, "service_port_taken_toast", golden::kFrame));
  EXPECT_EQ(frame_probe::showsStartButton(frame), true);
  EXPECT_EQ(app.lookups(), 1);
}
