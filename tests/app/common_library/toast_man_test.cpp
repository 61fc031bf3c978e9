/*
 * Drives ToastMan's notices through a UI harness whose frames are made at chosen times, so fades
 * are checked without real waiting. settings() installs ToastMan's builder around a page that
 * counts taps; a test then calls show() inside ui.run(), advances frames and reads the state from
 * Toast's static functions. A notice's clock starts with the first frame made after show().
 */
#include "common_library/common/toast_man.h"

#include <gtest/gtest.h>

#include "common_library/routes/base/base_no_title_page.h"
#include "plovren_toolkit/ui/tap_area.h"
#include "plovren_toolkit/ui/toast.h"
#include "ui_harness.h"

namespace {

using namespace std::chrono_literals;
using plovren::ui::AppSettings;
using plovren::ui::ElementPtr;
using plovren::ui::Toast;
using plovren::ui::testing::UiHarness;

// A page whose whole content is one tap area, to see clicks reach it.
class CountingState : public BaseNoTitlePageState {
 public:
  explicit CountingState(int* taps) : taps_(taps) {}
  ElementPtr buildContent() override {
    return std::make_shared<plovren::ui::TapArea>([this] { ++*taps_; }, 0.f, nullptr);
  }

 private:
  int* taps_;
};
class CountingPage : public BaseNoTitlePage {
 public:
  // The counter belongs to the fixture. Page and state hold only a pointer to it, so it must
  // outlive the harness, which each test creates as a local.
  explicit CountingPage(int* taps) : taps_(taps) {}
  std::unique_ptr<plovren::ui::PageState> create_state() const override {
    return std::make_unique<CountingState>(taps_);
  }

 private:
  int* taps_;
};

class ToastManTest : public ::testing::Test {
 protected:
  AppSettings settings() {
    AppSettings s;
    s.home = [this] { return std::make_shared<CountingPage>(&taps_); };
    s.builder = ToastMan::init();
    return s;
  }
  int taps_ = 0;
};

TEST_F(ToastManTest, WritesTheSharedSettingsBeforeEachNotice) {
  UiHarness ui(settings(), {1458, 540});
  // Every field differs from what show() should set, so the checks below prove that it writes all
  // four.
  Toast::settings() = {plovren::Color(0xFF00FF00), 9, false, true};
  ui.run([] { ToastMan::show("获取网络IP失败"); });
  EXPECT_EQ(Toast::settings().text_color, plovren::Color(0xFFFFFFFF));
  EXPECT_FLOAT_EQ(Toast::settings().font_size, 40) << "20 × text factor 2";
  EXPECT_TRUE(Toast::settings().pass_through);
  EXPECT_FALSE(Toast::settings().dismiss_on_tap);
  EXPECT_EQ(Toast::current_text(), "获取网络IP失败");
}

TEST_F(ToastManTest, ANoticeFadesInStaysTwoSecondsAndFadesOut) {
  UiHarness ui(settings());
  ui.run([] { ToastMan::show("服务启动失败"); });
  struct Step {
    int ms;
    float opacity;
  };
  // Fade-in takes 200 ms, so 100 ms gives 0.5; the notice then stays for 2000 ms, until 2200, and
  // is halfway through its fade-out at 2300.
  for (Step step : {Step{0, 0}, Step{100, 0.5f}, Step{200, 1}, Step{1200, 1}, Step{2200, 1}, Step{2300, 0.5f}}) {
    ui.frame_at(std::chrono::milliseconds(step.ms));
    EXPECT_NEAR(Toast::current_opacity(), step.opacity, 1e-4) << "at " << step.ms << " ms";
    EXPECT_EQ(Toast::current_text(), "服务启动失败") << "at " << step.ms << " ms";
    if (step.ms == 200) {
      // While nothing moves no frame is made: the next is the start of the fade-out.
      ASSERT_TRUE(ui.next_frame_due().has_value());
      EXPECT_EQ(*ui.next_frame_due(), std::chrono::milliseconds(2200));
    }
  }
  // 200 + 2000 + 200 ms: the notice is gone, and no further frame is requested.
  ui.frame_at(2400ms);
  EXPECT_FALSE(Toast::current_text().has_value());
  EXPECT_FALSE(ui.next_frame_due().has_value());
}

TEST_F(ToastManTest, ASecondNoticeReplacesAVisibleOneAtOnceAndGetsItsOwnTwoSeconds) {
  UiHarness ui(settings());
  ui.run([] { ToastMan::show("获取网络IP失败"); });
  ui.frame_at(0ms);
  ui.frame_at(200ms);
  ui.frame_at(1000ms);
  ui.run([] { ToastMan::show("启动失败，端口已被占用"); });
  EXPECT_EQ(Toast::current_text(), "启动失败，端口已被占用");
  // The second notice counts from this frame, not from the 1000 ms frame before show(): fully
  // visible at 1250, held until 3250, gone at 3450.
  ui.frame_at(1050ms);
  EXPECT_NEAR(Toast::current_opacity(), 0, 1e-4) << "the new notice starts with its fade-in";
  ui.frame_at(1250ms);
  EXPECT_NEAR(Toast::current_opacity(), 1, 1e-4);
  // The first notice would have faded out from 2200 ms; the second is fully shown until 3250 ms.
  ui.frame_at(2300ms);
  ui.frame_at(3250ms);
  EXPECT_NEAR(Toast::current_opacity(), 1, 1e-4);
  EXPECT_EQ(Toast::current_text(), "启动失败，端口已被占用");
  ui.frame_at(3450ms);
  EXPECT_FALSE(Toast::current_text().has_value());
}

TEST_F(ToastManTest, ClicksPassThroughTheNoticeToThePageAndDoNotCloseIt) {
  UiHarness ui(settings());
  ui.frame_at(0ms);
  ui.run([] { ToastMan::show("获取网络IP失败"); });
  ui.frame_at(20ms);
  // 200 ms after the notice's first frame, so it is fully faded in when it is clicked.
  ui.frame_at(220ms);
  auto box = Toast::current_box();
  ASSERT_TRUE(box.has_value());
  // At the top centre of the window.
  EXPECT_NEAR(box->x + box->width / 2, 729 / 2.f, 0.5f);
  EXPECT_LT(box->y, 100);

  // First a click well below the notice, to show that the page counts taps at all. The next one
  // lands in the middle of the notice and must raise the count to 2.
  ui.click({box->x + box->width / 2, box->bottom() + 100});
  EXPECT_EQ(taps_, 1);
  ui.click({box->x + box->width / 2, box->y + box->height / 2});
  EXPECT_EQ(taps_, 2);
  // The text is still there, so the click on the notice did not dismiss it.
  EXPECT_EQ(Toast::current_text(), "获取网络IP失败");
}

}  // namespace
