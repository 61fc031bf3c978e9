// Golden pictures of what the canvas draws, through the headless view.
#include <gtest/gtest.h>

#include "golden.h"
#include "paint_client.h"
#include "plovren/headless_view.h"
#include "plovren/text.h"
#include "test_scene.h"

namespace {

using plovren::Canvas;
using plovren::Color;
using plovren::Fonts;
using plovren::TextStyle;
using render_test::render;

constexpr Color kWhite(0xFFFFFFFF);
// The pixel checks below spell this colour out as 0xFF3C82FE, and the half-opacity values are
// worked out from it, so a change to the scene's constant must be carried into those literals.
constexpr Color kBlue(scene::kBrandBlue);

// Colours within one step per channel: blending rounds either way.
testing::AssertionResult near_color(std::uint32_t actual, std::uint32_t expected) {
  // Each byte is compared by itself, alpha included, so a large error in one channel can't hide
  // behind the others: 0x9D against 0x9E passes, 0x9C fails.
  for (int shift : {0, 8, 16, 24}) {
    int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > 1) return testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
  }
  return testing::AssertionSuccess();
}

// The font setting is made on the shared Fonts instance before a suite's first test, and suites
// deriving from this fixture inherit it.
class GoldenTest : public testing::Test {
 protected:
  // The same pictures on every machine: never a system font.
  static void SetUpTestSuite() { Fonts::instance().use_system_fonts(false); }
};

TEST_F(GoldenTest, RoundedRectanglesFilledAndOutlined) {
  auto bitmap = render({300, 110}, 1, [](Canvas& c) {
    c.clear(kWhite);
    c.fill_rounded_rect({20, 20, 120, 70}, 10, kBlue);
    c.stroke_rounded_rect({160, 20, 120, 70}, 10, 1, kBlue);
  });
  EXPECT_TRUE(golden::matches_golden(bitmap, "rounded_rects", golden::kDrawing));
  // Straight edges sit on whole pixels: fully inside is the plain colour,
  // the 1-pixel outline is one solid pixel wide, and the corner is cut.
  EXPECT_EQ(bitmap.pixel(80, 55), 0xFF3C82FEu);
  // The stroke lies inside the rectangle's edge: it covers x 160 to 161, so pixel 160 is solid.
  // Centred on the edge, it would half-cover pixels 159 and 160.
  EXPECT_EQ(bitmap.pixel(160, 55), 0xFF3C82FEu);
  EXPECT_EQ(bitmap.pixel(161, 55), 0xFFFFFFFFu);
  // The corner arc's centre is (30, 30); this pixel's centre is about 13.4 away, beyond the radius
  // of 10, so the background shows.
  EXPECT_EQ(bitmap.pixel(20, 20), 0xFFFFFFFFu);
}

TEST_F(GoldenTest, RoundedRectanglesAtScale1_5) {
  // The outline is 1.5 physical pixels wide; the radius scales with it.
  auto bitmap = render({300, 110}, 1.5f, [](Canvas& c) {
    c.clear(kWhite);
    c.fill_rounded_rect({20, 20, 120, 70}, 10, kBlue);
    c.stroke_rounded_rect({160, 20, 120, 70}, 10, 1, kBlue);
  });
  EXPECT_TRUE(golden::matches_golden(bitmap, "rounded_rects_1.5x", golden::kDrawing));
}

TEST_F(GoldenTest, ScaledImage) {
  plovren::Bitmap picture = scene::make_picture(96);
  auto bitmap = render({420, 150}, 1, [&](Canvas& c) {
    c.clear(kWhite);
    c.draw_image(picture, {10, 7, 136, 136});   // enlarged
    c.draw_image(picture, {160, 51, 48, 48});   // shrunk to half
    c.draw_image(picture, {220, 40, 190, 70});  // stretched
  });
  EXPECT_TRUE(golden::matches_golden(bitmap, "scaled_image", golden::kDrawing));
}

TEST_F(GoldenTest, ServiceScreenTexts) {
  auto bitmap = render({360, 110}, 1, [](Canvas& c) {
    c.clear(kWhite);
    TextStyle status{36, Color(0xFF000000), 600, 0};
    TextStyle address{22, Color(0xFF999999), 400, 0};
    auto a = Fonts::instance().layout("服务正在运行...", status, 0, 2, c.scale());
    auto b = Fonts::instance().layout("本机IP：127.0.0.1", address, 0, 2, c.scale());
    c.draw_text(a, {10, 5}, status.color);
    // Placed from the first text's measured height, so a change in line metrics moves this line
    // too.
    c.draw_text(b, {10, 5 + a.size.height + 10}, address.color);
  });
  EXPECT_TRUE(golden::matches_golden(bitmap, "texts", golden::kDrawing));
}

TEST_F(GoldenTest, LongTextCutToTwoLinesWithEllipsis) {
  const char* text = "启动失败，端口已被占用。服务启动失败 port 22222 busy, 本机IP：127.0.0.1 获取网络IP失败";
  TextStyle style{22, Color(0xFF000000), 400, 0};
  auto layout = Fonts::instance().layout(text, style, 280, 2, 1);
  EXPECT_EQ(layout.line_count, 2);
  EXPECT_TRUE(layout.truncated);
  EXPECT_LE(layout.size.width, 280);
  auto bitmap = render({300, 90}, 1, [&](Canvas& c) {
    c.clear(kWhite);
    // The box is one unit larger than the layout on each side. Its inner outline fills x 9 to 10
    // and stops where the 280-wide text area begins.
    c.stroke_rounded_rect({9, 9, 282, layout.size.height + 2}, 0, 1, Color(0xFFDDDDDD));
    c.draw_text(layout, {10, 10}, style.color);
  });
  EXPECT_TRUE(golden::matches_golden(bitmap, "ellipsis", golden::kDrawing));
}

TEST_F(GoldenTest, HalfOpacityLayer) {
  auto bitmap = render({240, 110}, 1, [](Canvas& c) {
    c.clear(kWhite);
    c.fill_rect({10, 10, 100, 90}, Color(0xFF000000));
    plovren::CanvasSaver saver(c);
    c.set_opacity(0.5f);
    // Spans x 60 to 220 while the black square ends at 110, so one shape is blended over both
    // backgrounds.
    c.fill_rounded_rect({60, 30, 160, 50}, 10, kBlue);
    auto t = Fonts::instance().layout("启动服务", {24, kWhite, 400, 0}, 0, 1, c.scale());
    c.draw_text(t, {90, 38}, kWhite);
  });
  EXPECT_TRUE(golden::matches_golden(bitmap, "opacity_0.5", golden::kDrawing));
  // Blue at half strength over white and over black.
  EXPECT_TRUE(near_color(bitmap.pixel(200, 55), 0xFF9EC1FE));
  // Over black each channel halves: 0x3C, 0x82, 0xFE become 0x1E, 0x41, 0x7F. Over white, red is
  // (60 + 255) / 2 = 157.5, which may round either way, hence the tolerance.
  EXPECT_TRUE(near_color(bitmap.pixel(70, 35), 0xFF1E417F));
}

class SceneGoldenTest : public GoldenTest, public testing::WithParamInterface<float> {};

TEST_P(SceneGoldenTest, WholeScene) {
  float scale = GetParam();
  plovren::HeadlessView view({scene::kWidth, scene::kHeight}, scale);
  scene::TestScene client;
  view.set_client(&client);
  view.pump();
  // Adding 0.5 before the cast rounds the physical width to the nearest pixel. A wrong size stops
  // the test before any pictures are compared.
  ASSERT_EQ(view.frame().width(), static_cast<int>(scene::kWidth * scale + 0.5f));
  char name[32];
  // Two decimals keep the names distinct, as in scene_1.25x and scene_1.50x, so each scale has its
  // own golden picture.
  std::snprintf(name, sizeof name, "scene_%.2fx", scale);
  EXPECT_TRUE(golden::matches_golden(view.frame(), name, golden::kDrawing));
}

INSTANTIATE_TEST_SUITE_P(Scales, SceneGoldenTest, testing::Values(1.0f, 1.25f, 1.5f));

}  // namespace
