// The service screen when the PC's address cannot be found: one toast after
// start-up, "获取失败" on screen, and a click on the start button that asks
// again and, failing again, shows the toast again.

#include <gtest/gtest.h>

#include <chrono>

#include "app_under_test.h"
#include "frame_probe.h"
#include "golden.h"

using namespace std::chrono_literals;

namespace {
// Past the toast's fade-in (200 ms), well before its fade-out (after 2.2 s).
constexpr auto kToastSettle = 400ms;
// Past a whole toast: fade-in, 2 s visible, fade-out.
constexpr auto kToastGone = 2500ms;
}  // namespace

TEST(ServiceScreen, AFailedLookupShowsOneToastAndTheStoppedStateWithoutAddress) {
  AppUnderTest app(AppUnderTest::Lookup::immediate, std::nullopt);
  ASSERT_TRUE(app.start()) << app.error();

  plovren::Bitmap frame;
  // The start page's two seconds, then the lookup of init.
  ASSERT_TRUE(app.advanceUntil(frame_probe::showsToast, 8s, &frame)) << "no toast after start-up";
  frame = app.advance(kToastSettle);
  EXPECT_TRUE(golden::matches_golden(frame, "service_lookup_failed_toast", golden::kFrame));
  EXPECT_EQ(frame_probe::showsStartButton(frame), true);
  EXPECT_EQ(app.lookups(), 1);

  // Only one notice: once it has gone, none follows.
  frame = app.advance(kToastGone);
  EXPECT_FALSE(frame_probe::showsToast(frame));
  EXPECT_FALSE(app.advanceUntil(frame_probe::showsToast, 500ms, &frame)) << "a second toast came";
  EXPECT_EQ(app.lookups(), 1);

  // The start button asks again and fails again the same way.
  const auto start = frame_probe::buttonCenter(frame);
  ASSERT_TRUE(start);
  app.click(*start);
  ASSERT_TRUE(app.advanceUntil(frame_probe::showsToast, 5s, &frame)) << "no toast after the failed start";
  frame = app.advance(kToastSettle);
  EXPECT_TRUE(golden::matches_golden(frame, "service_lookup_failed_toast", golden::kFrame));
  EXPECT_EQ(app.lookups(), 2);
}
