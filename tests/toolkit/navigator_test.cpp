/*
 * Checks the navigator's stack of pages: route names, repeated pushes, late disposal, the fade and
 * where clicks go. Each test builds a UiHarness from settings whose home is a FirstPage, changes
 * the stack inside run, and draws frames at times it names through frame_at. Page hooks end up in
 * log_ and route changes in observer_, which the tests compare with the navigator's own routes.
 */
#include "plovren_toolkit/ui/navigator.h"

#include <gtest/gtest.h>

#include "probe_pages.h"
#include "ui_harness.h"

namespace plovren::ui {
namespace {

using namespace std::chrono_literals;
using testing::FirstPage;
using testing::HookLog;
using testing::SecondPage;
using testing::ThirdPage;
using testing::UiHarness;

// Writes each change as one line. previous is null when there is no route beneath, as for the
// first page, which gives "push / over -".
struct RecordingObserver : NavigatorObserver {
  std::vector<std::string> seen;
  void did_push(const Route& route, const Route* previous) override {
    seen.push_back("push " + route.name() + " over " + (previous ? previous->name() : "-"));
  }
  void did_pop(const Route& route, const Route* previous) override {
    seen.push_back("pop " + route.name() + " to " + (previous ? previous->name() : "-"));
  }
};

class NavigatorTest : public ::testing::Test {
 protected:
  // The settings hold this and the address of observer_, so the harness built from them must not
  // outlive the fixture. A local in the test body meets that.
  AppSettings settings() {
    AppSettings s;
    s.home = [this] { return std::make_shared<FirstPage>(testing::ProbeOptions{log_, "first"}); };
    s.navigator_observers = {&observer_};
    return s;
  }
  std::shared_ptr<HookLog> log_ = std::make_shared<HookLog>();
  RecordingObserver observer_;
};

TEST_F(NavigatorTest, NamesRoutesAfterThePageTypeAndSkipsARepeatedTopRoute) {
  UiHarness ui(settings());
  ui.frame_at(0ms);
  ui.run([&] {
    EXPECT_TRUE(ui.navigator().push(std::make_shared<SecondPage>(testing::ProbeOptions{log_, "second"})));
    // Refused because the top route already has the name /SecondPage; the different label does not
    // count. The page object is built, but its state is never initialised.
    EXPECT_FALSE(ui.navigator().push(std::make_shared<SecondPage>(testing::ProbeOptions{log_, "again"})));
    EXPECT_TRUE(ui.navigator().push(std::make_shared<ThirdPage>(testing::ProbeOptions{log_, "third"})));
  });
  ui.frame_at(20ms);
  EXPECT_EQ(ui.navigator().route_names(), (std::vector<std::string>{"/", "/SecondPage", "/ThirdPage"}));
  EXPECT_EQ(log_->count("again:init"), 0);
  // Pages beneath the top stay attached.
  for (const auto& route : ui.navigator().routes()) EXPECT_TRUE(route->host().mounted()) << route->name();
  EXPECT_EQ(observer_.seen,
            (std::vector<std::string>{"push / over -", "push /SecondPage over /", "push /ThirdPage over /SecondPage"}));
}

TEST_F(NavigatorTest, APoppedPageIsDisposedInALaterTurn) {
  UiHarness ui(settings());
  ui.frame_at(0ms);
  ui.run([&] { ui.navigator().push(std::make_shared<SecondPage>(testing::ProbeOptions{log_, "second"})); });
  ui.frame_at(20ms);
  ASSERT_EQ(log_->count("second:init"), 1);

  bool mounted_right_after_pop = false;
  ui.run([&] {
    // A raw pointer, taken before the pop removes the route. It is read again only within this
    // same turn, before the later disposal.
    PageState* popped = ui.navigator().routes().back()->host().state();
    EXPECT_TRUE(ui.navigator().pop());
    mounted_right_after_pop = popped->mounted();
  });
  EXPECT_TRUE(mounted_right_after_pop);
  EXPECT_EQ(log_->count("second:deactivate"), 1);
  // run has already given the loop its later turns when it returns, so the disposal is visible
  // without another frame.
  EXPECT_EQ(log_->count("second:dispose"), 1);
  EXPECT_EQ(log_->count("first:dispose"), 0);
  EXPECT_EQ(ui.navigator().route_names(), (std::vector<std::string>{"/"}));
  EXPECT_EQ(observer_.seen.back(), "pop /SecondPage to /");
}

TEST_F(NavigatorTest, APushedPageFadesInOverTheTransitionThenFramesStop) {
  UiHarness ui(settings());
  ui.frame_at(0ms);
  EXPECT_EQ(ui.navigator().routes().front()->progress(), 1.f) << "the first page has no transition";
  ui.run([&] { ui.navigator().push(std::make_shared<SecondPage>(testing::ProbeOptions{log_, "second"})); });
  ui.frame_at(100ms);
  const Route& pushed = *ui.navigator().routes().back();
  // The fade counts from the first frame after the push, not from the push: 100 ms gives 0, and
  // half of kTransition later gives 0.5.
  EXPECT_EQ(pushed.progress(), 0.f);
  ui.frame_at(100ms + std::chrono::duration_cast<std::chrono::milliseconds>(Navigator::kTransition / 2));
  EXPECT_FLOAT_EQ(pushed.progress(), 0.5f);
  ui.frame_at(100ms + std::chrono::duration_cast<std::chrono::milliseconds>(Navigator::kTransition));
  EXPECT_EQ(pushed.progress(), 1.f);
  // With the fade over nothing may ask for another frame, or an idle window would keep drawing.
  EXPECT_FALSE(ui.next_frame_due().has_value());
}

TEST_F(NavigatorTest, OnlyTheTopPageTakesClicks) {
  int first_taps = 0, second_taps = 0;
  AppSettings s = settings();
  // Replaces the home page with one that counts taps. The counters are captured by reference and
  // declared before ui, so they outlive it.
  s.home = [&] {
    return std::make_shared<FirstPage>(testing::ProbeOptions{log_, "first", false, [&] { ++first_taps; }});
  };
  UiHarness ui(std::move(s));
  ui.frame_at(0ms);
  ui.click({100, 100});
  ui.run([&] {
    ui.navigator().push(
        std::make_shared<SecondPage>(testing::ProbeOptions{log_, "second", false, [&] { ++second_taps; }}));
  });
  ui.frame_at(20ms);
  // The same point as the first click, now covered by the second page. Only second_taps may grow,
  // so first_taps stays 1.
  ui.click({100, 100});
  EXPECT_EQ(first_taps, 1);
  EXPECT_EQ(second_taps, 1);
}

}  // namespace
}  // namespace plovren::ui
