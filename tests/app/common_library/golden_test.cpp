// Pictures of the common controls as the service screen uses them, and of a
// toast in the middle of its fade-in, compared with the PNGs in golden/ beside this file.

#include <gtest/gtest.h>

#include "common_library/common/common_component.h"
#include "common_library/common/toast_man.h"
#include "common_library/routes/base/base_no_title_page.h"
#include "common_library/widgets/common_click_widget.h"
#include "golden.h"
#include "plovren/text.h"
#include "plovren_toolkit/ui/center.h"
#include "plovren_toolkit/ui/column.h"
#include "plovren_toolkit/ui/sized_box.h"
#include "plovren_toolkit/ui/toast.h"
#include "ui_harness.h"

namespace {

using namespace std::chrono_literals;
using plovren::Color;
using plovren::ui::ElementPtr;
using plovren::ui::testing::UiHarness;

constexpr Color kBlue{0xFF3C82FE};
constexpr Color kGrey{0xFF999999};

class ShowcaseState : public BaseNoTitlePageState {
 public:
  ElementPtr buildContent() override {
    auto label = [](std::string text, Color color) {
      return std::make_shared<plovren::ui::Center>(CommonText::of(std::move(text), 24, color));
    };
    std::string long_text;
    for (int i = 0; i < 6; ++i) long_text += "长文本只显示两行，多出的部分以省略号结束。";
    std::vector<ElementPtr> children{
        CommonText::of("服务正在运行...", 36, Color(0xFF000000), 600),
        CommonSpace::ofHeight(10),
        CommonText::of("本机IP：127.0.0.1", 22, kGrey),
        CommonSpace::ofHeight(10),
        CommonText::of("端口：22222", 22, kGrey),
        CommonSpace::ofHeight(30),
        CustomClickWidget{.onClick = [] {}, .child = label("启动服务", Color(0xFFFFFFFF)), .color = kBlue}.build(),
        CommonSpace::ofHeight(16),
        CustomClickWidget{.onClick = [] {},
                          .child = label("停止服务", kBlue),
                          .color = Color(0xFFFFFFFF),
                          .borderColor = kBlue,
                          .borderWidth = 1}
            .build(),
        CommonSpace::ofHeight(16),
        std::make_shared<plovren::ui::SizedBox>(static_cast<float>(SizeAdapter::width(320)), std::nullopt,
                                                CommonText::of(long_text, 18, kGrey)),
    };
    return std::make_shared<plovren::ui::Column>(std::move(children), plovren::ui::MainAxisAlignment::center);
  }
};
class ShowcasePage : public BaseNoTitlePage {
 public:
  std::unique_ptr<plovren::ui::PageState> create_state() const override { return std::make_unique<ShowcaseState>(); }
};

class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override { plovren::Fonts::instance().use_system_fonts(false); }
  plovren::ui::AppSettings settings() {
    plovren::ui::AppSettings s;
    s.home = [] { return std::make_shared<ShowcasePage>(); };
    s.builder = ToastMan::init();
    return s;
  }
};

TEST_F(GoldenTest, ButtonsAndTexts) {
  UiHarness ui(settings());
  ui.frame_at(0ms);
  EXPECT_TRUE(golden::matches_golden(ui.last_frame(), "common_controls", golden::kFrame));
}

TEST_F(GoldenTest, ButtonsAndTextsAtDoubleSize) {
  // Twice the design size at a pixel ratio of 1.5: everything scales.
  UiHarness ui(settings(), {1458, 1080}, 1.5f);
  ui.frame_at(0ms);
  EXPECT_TRUE(golden::matches_golden(ui.last_frame(), "common_controls_1458x1080_at_1_5", golden::kFrame));
}

TEST_F(GoldenTest, PressedButtonShowsHighlightAndRipple) {
  UiHarness ui(settings());
  ui.frame_at(0ms);
  // The start button is the topmost area of the brand blue (the stop
  // button's border below it is blue too); it is 70 high at this size.
  const plovren::Bitmap& frame = ui.last_frame();
  int left = -1, top = -1;
  for (int y = 0; y < frame.height() && top < 0; ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (frame.pixel(x, y) == kBlue.argb) {
        left = x, top = y;
        break;
      }
  ASSERT_GE(top, 0);
  // Pressed left of centre, so the ripple is visibly clipped on one side.
  ui.pointer(plovren::PointerEvent::Kind::down, {left + 40.f, top + 35.f});
  ui.frame_at(20ms);
  ui.frame_at(145ms);
  EXPECT_TRUE(golden::matches_golden(ui.last_frame(), "button_pressed", golden::kFrame));
}

TEST_F(GoldenTest, ToastHalfwayThroughItsFadeIn) {
  UiHarness ui(settings());
  ui.frame_at(0ms);
  ui.run([] { ToastMan::show("启动失败，端口已被占用"); });
  ui.frame_at(1000ms);
  ui.frame_at(1100ms);
  ASSERT_NEAR(plovren::ui::Toast::current_opacity(), 0.5f, 1e-4);
  EXPECT_TRUE(golden::matches_golden(ui.last_frame(), "toast_mid_fade", golden::kFrame));
}

}  // namespace
