/*
 * Checks the sizes, text limits, borders and taps of the common controls inside a real page. Each
 * test hands a content function to ContentPage, whose state calls it whenever the page builds. The
 * controls take their sizes from the window at that moment, so the tests step a frame before they
 * read a size or send a pointer event.
 */
#include "common_library/common/common_component.h"

#include <gtest/gtest.h>

#include "common_library/routes/base/base_no_title_page.h"
#include "common_library/widgets/common_click_widget.h"
#include "plovren_toolkit/ui/box.h"
#include "plovren_toolkit/ui/column.h"
#include "plovren_toolkit/ui/text.h"
#include "ui_harness.h"

namespace {

using namespace std::chrono_literals;
using plovren::Color;
using plovren::Size;
using plovren::ui::AppSettings;
using plovren::ui::Constraints;
using plovren::ui::ElementPtr;
using plovren::ui::testing::UiHarness;

constexpr Color kBlue{0xFF3C82FE};
constexpr Color kWhite{0xFFFFFFFF};

// Builds its content from a function, so each test shows what it needs.
class ContentState : public BaseNoTitlePageState {
 public:
  explicit ContentState(std::function<ElementPtr()> content) : content_(std::move(content)) {}
  ElementPtr buildContent() override { return content_(); }

 private:
  std::function<ElementPtr()> content_;
};
class ContentPage : public BaseNoTitlePage {
 public:
  explicit ContentPage(std::function<ElementPtr()> content) : content_(std::move(content)) {}
  std::unique_ptr<plovren::ui::PageState> create_state() const override {
    return std::make_unique<ContentState>(content_);
  }

 private:
  std::function<ElementPtr()> content_;
};

// The function is copied into the page and its state, but what it captures by reference is not:
// such variables must be declared before the harness.
AppSettings content_settings(std::function<ElementPtr()> content) {
  AppSettings settings;
  settings.home = [content] { return std::make_shared<ContentPage>(content); };
  return settings;
}

// One window and the values expected in it, for controls asked for in design units.
struct SizeCase {
  Size window;
  Size button;
  float radius;
  float font_size;      // CommonText.of(t, 22, c)
  float spacer_height;  // CommonSpace.ofHeight(10)
  double text_size;     // SizeAdapter.textSize()
};

class DesignUnitsTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DesignUnitsTest, ScaleWithTheWindowWhenTheScreenIsBuilt) {
  const SizeCase& c = GetParam();
  std::shared_ptr<plovren::ui::Box> button;
  std::shared_ptr<plovren::ui::Text> text;
  ElementPtr spacer;
  UiHarness ui(content_settings([&] {
                 // The element is kept in the test's variable because its size is known only after
                 // the frame has laid it out.
                 button = std::dynamic_pointer_cast<plovren::ui::Box>(CustomClickWidget{
                     .onClick = [] {}, .child = CommonText::of("启动服务", 24, kWhite), .color = kBlue}
                                                                          .build());
                 text =
                     std::dynamic_pointer_cast<plovren::ui::Text>(CommonText::of("端口：22222", 22, Color(0xFF999999)));
                 spacer = CommonSpace::ofHeight(10);
                 std::vector<ElementPtr> children{button, spacer, text};
                 return std::make_shared<plovren::ui::Column>(children);
               }),
               c.window);
  ui.frame_at(0ms);
  ASSERT_TRUE(button && text && spacer);
  EXPECT_FLOAT_EQ(button->size().width, c.button.width);
  EXPECT_FLOAT_EQ(button->size().height, c.button.height);
  EXPECT_FLOAT_EQ(button->decoration().radius, c.radius);
  EXPECT_FLOAT_EQ(text->style().font_size, c.font_size);
  EXPECT_FLOAT_EQ(spacer->size().height, c.spacer_height);
  EXPECT_FLOAT_EQ(spacer->size().width, 0);
  EXPECT_DOUBLE_EQ(SizeAdapter::textSize(), c.text_size);
  // height() follows the window's width as well, which keeps a button's proportions.
  // CommonSpace::ofHeight() is the one that follows the window's height.
  EXPECT_DOUBLE_EQ(SizeAdapter::height(70), SizeAdapter::width(70));
  EXPECT_DOUBLE_EQ(SizeAdapter::size(136), SizeAdapter::width(136));
}

// The first window is the design size, with a factor of 1. Doubling the width turns the 254 × 70
// button into 508 × 140 and leaves the spacer at 10; doubling the height changes the spacer alone,
// to 20.
INSTANTIATE_TEST_SUITE_P(Windows, DesignUnitsTest,
                         ::testing::Values(SizeCase{{729, 540}, {254, 70}, 10, 22, 10, 20},
                                           SizeCase{{1458, 540}, {508, 140}, 20, 44, 10, 40},
                                           SizeCase{{729, 1080}, {254, 70}, 10, 22, 20, 20}));

TEST(CommonTextTest, ALongTextShowsTwoLinesEndingInAnEllipsis) {
  std::string long_text;
  // Twelve times 14 full-width characters at size 22 make about 3700 units, some five lines of a
  // 729 wide window, so the text must be cut.
  for (int i = 0; i < 12; ++i) long_text += "服务正在运行，请勿关闭窗口。";
  std::shared_ptr<plovren::ui::Text> text;
  UiHarness ui(content_settings([&] {
    text = std::dynamic_pointer_cast<plovren::ui::Text>(CommonText::of(long_text, 22, Color(0xFF000000), 600));
    return text;
  }));
  ui.frame_at(0ms);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->max_lines(), 2);
  EXPECT_EQ(text->style().weight, 600);
  EXPECT_EQ(text->text_layout().line_count, 2);
  EXPECT_TRUE(text->text_layout().truncated);
  EXPECT_LE(text->size().width, 729.f);

  auto short_text = std::dynamic_pointer_cast<plovren::ui::Text>(CommonText::of("本机IP：", 22, Color(0xFF999999)));
  // This text is in no page, so it is laid out by hand, with the window's width as its limit and
  // no limit on its height.
  short_text->layout(Constraints{0, 729, 0, plovren::ui::kUnbounded}, plovren::ui::FrameContext{});
  EXPECT_EQ(short_text->text_layout().line_count, 1);
  EXPECT_FALSE(short_text->text_layout().truncated);
  EXPECT_EQ(short_text->style().weight, 400) << "an absent weight is the inherited regular one";
}

TEST(CustomClickWidgetTest, BorderDefaultsToTheFillColourAndWidthZero) {
  CustomClickWidget plain{.onClick = [] {}, .child = CommonText::of("启动服务", 24, kWhite), .color = kBlue};
  CustomClickWidget outlined{.onClick = [] {},
                             .child = CommonText::of("停止服务", 24, kBlue),
                             .color = kWhite,
                             .borderColor = kBlue,
                             .borderWidth = 1};
  auto border_of = [](const CustomClickWidget& widget) {
    // The frame gives the controls a window to scale by. The tree examined below comes from a
    // build() of its own.
    UiHarness ui(content_settings([&] { return widget.build(); }));
    ui.frame_at(0ms);
    auto surface = std::dynamic_pointer_cast<plovren::ui::Box>(widget.build());
    auto tap = std::dynamic_pointer_cast<plovren::ui::SingleChildElement>(surface->child());
    // The border sits on the inner Box, below the outer surface and the tap element. The
    // decoration is returned by value, since the elements end with this function.
    return std::dynamic_pointer_cast<plovren::ui::Box>(tap->child())->decoration();
  };
  auto plain_border = border_of(plain);
  EXPECT_EQ(plain_border.border_color, kBlue);
  EXPECT_EQ(plain_border.border_width, 0);
  auto outlined_border = border_of(outlined);
  EXPECT_EQ(outlined_border.border_color, kBlue);
  EXPECT_EQ(outlined_border.border_width, 1);
}

TEST(CustomClickWidgetTest, EveryTapRunsOnClickEvenInQuickSuccession) {
  int clicks = 0;
  UiHarness ui(content_settings([&] {
    std::vector<ElementPtr> children{
        CustomClickWidget{.onClick = [&] { ++clicks; }, .child = CommonText::of("启动服务", 24, kWhite), .color = kBlue}
            .build()};
    return std::make_shared<plovren::ui::Column>(children, plovren::ui::MainAxisAlignment::center);
  }));
  ui.frame_at(0ms);
  // The button is centred: 254 × 70 in 729 × 540.
  plovren::Point centre{729 / 2.f, 540 / 2.f};
  // No frame runs between the two clicks, so a control that dropped quick repeats would count one.
  ui.click(centre);
  ui.click(centre);
  EXPECT_EQ(clicks, 2);

  // Released outside the button: no click.
  ui.pointer(plovren::PointerEvent::Kind::down, centre);
  // The centred button covers about x 237 to 492 and y 235 to 305, so this point and the one
  // clicked last are well outside it.
  ui.pointer(plovren::PointerEvent::Kind::move, {10, 10});
  ui.pointer(plovren::PointerEvent::Kind::up, {10, 10});
  // Outside the button from the start: no click either.
  ui.click({20, 20});
  EXPECT_EQ(clicks, 2);
}

}  // namespace
