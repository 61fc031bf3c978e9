/*
 * Shows one notice over a page that counts taps, with settings other than the defaults, and
 * follows where clicks go before, during and after its closing.
 */
#include "plovren_toolkit/ui/toast.h"

#include <gtest/gtest.h>

#include "probe_pages.h"
#include "ui_harness.h"

namespace plovren::ui {
namespace {

using namespace std::chrono_literals;
using testing::HookLog;
using testing::UiHarness;

// The facility's other settings: a notice that blocks the screen and closes
// when tapped.
TEST(ToastTest, ABlockingNoticeTakesClicksAndClosesWhenItsBoxIsTapped) {
  int taps = 0;
  AppSettings settings;
  settings.home = [&] {
    return std::make_shared<testing::FirstPage>(
        testing::ProbeOptions{std::make_shared<HookLog>(), "page", false, [&] { ++taps; }});
  };
  settings.builder = Toast::frame_builder();
  UiHarness ui(std::move(settings));
  ui.frame_at(0ms);
  Toast::settings().pass_through = false;
  Toast::settings().dismiss_on_tap = true;
  ui.run([] { Toast::show("blocking"); });
  // Reset while the notice is still up, so other tests find the defaults. The clicks below
  // therefore need the notice to keep the settings it was shown with.
  Toast::settings() = {};
  ui.frame_at(20ms);
  auto box = Toast::current_box();
  ASSERT_TRUE(box.has_value());

  // Lies 100 below the box, so the page would get this click if the notice did not block it.
  ui.click({box->x, box->bottom() + 100});
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(Toast::current_text(), "blocking");

  ui.click({box->x + box->width / 2, box->y + box->height / 2});
  // The tap that closes the notice must not reach the page as well.
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(Toast::current_text().has_value());
  // The same outside point as before now reaches the page.
  ui.click({box->x, box->bottom() + 100});
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace plovren::ui
