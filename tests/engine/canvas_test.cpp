#include "plovren/canvas.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "plovren/image.h"

namespace {

using plovren::Bitmap;
using plovren::Canvas;
using plovren::CanvasSaver;
using plovren::Color;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr Color kRed(0xFFFF0000);

int count_not(const Bitmap& b, std::uint32_t value) {
  int n = 0;
  for (std::uint32_t p : b.pixels()) n += p != value;
  return n;
}

TEST(CanvasTest, FastPathsMatchTheGeneralShapes) {
  // Alpha 0 draws nothing, whatever the shape.
  Bitmap untouched(40, 40, kWhite);
  Canvas c0(untouched, 1);
  c0.fill_rounded_rect({0, 0, 40, 40}, 5, Color(0x00FF0000));
  c0.stroke_rounded_rect({0, 0, 40, 40}, 5, 3, Color(0x00FF0000));
  c0.fill_circle({20, 20}, 10, Color(0x0000FF00));
  c0.fill_rect({0, 0, 40, 40}, Color(0x000000FF));
  EXPECT_EQ(count_not(untouched, kWhite), 0);

  // Radius 0 is exactly a plain rectangle, fractional edges included.
  Bitmap plain(40, 40, kWhite), rounded(40, 40, kWhite);
  Canvas(plain, 1).fill_rect({3.25f, 4.5f, 20.5f, 11.75f}, kRed);
  Canvas(rounded, 1).fill_rounded_rect({3.25f, 4.5f, 20.5f, 11.75f}, 0, kRed);
  EXPECT_EQ(plain.pixels(), rounded.pixels());
  EXPECT_EQ(plain.pixel(10, 10), 0xFFFF0000u);
  EXPECT_NE(plain.pixel(3, 10), 0xFFFF0000u);  // a quarter covered
  EXPECT_NE(plain.pixel(3, 10), kWhite);

  // A radius beyond half the shorter side is capped: a pill, not a blob.
  Bitmap capped(60, 30, kWhite), pill(60, 30, kWhite);
  Canvas(capped, 1).fill_rounded_rect({0, 0, 60, 20}, 500, kRed);
  Canvas(pill, 1).fill_rounded_rect({0, 0, 60, 20}, 10, kRed);
  EXPECT_EQ(capped.pixels(), pill.pixels());
  EXPECT_EQ(pill.pixel(30, 10), 0xFFFF0000u);
  EXPECT_EQ(pill.pixel(0, 0), kWhite);
}

TEST(CanvasTest, StrokeLiesInsideTheRectAndScalesWithThePixelRatio) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    Bitmap b(int(50 * scale), int(50 * scale), kWhite);
    Canvas c(b, scale);
    c.stroke_rounded_rect({10, 10, 30, 30}, 4, 1, kRed);
    int s = int(scale);
    // Outside the rect: untouched. The stroke: `scale` solid pixels wide.
    EXPECT_EQ(b.pixel(10 * s - 1, 25 * s), kWhite);
    for (int i = 0; i < s; ++i) EXPECT_EQ(b.pixel(10 * s + i, 25 * s), 0xFFFF0000u);
    EXPECT_EQ(b.pixel(10 * s + s, 25 * s), kWhite);
    EXPECT_EQ(b.pixel(25 * s, 25 * s), kWhite);
  }
}

TEST(CanvasTest, StateStackTranslatesClipsAndRestores) {
  Bitmap b(40, 40, kWhite);
  Canvas c(b, 2);
  {
    CanvasSaver saver(c);
    c.translate(5, 5);
    c.clip_rect({0, 0, 5, 5});
    c.set_opacity(0.5f);
    c.set_opacity(0.5f);  // multiplies: a quarter
    EXPECT_FLOAT_EQ(c.opacity(), 0.25f);
    c.fill_rect({-100, -100, 400, 400}, Color(0xFF000000));
  }
  // Only the clip, in physical pixels [10, 20), was painted, at a quarter.
  EXPECT_EQ(b.pixel(9, 15), kWhite);
  EXPECT_EQ(b.pixel(20, 15), kWhite);
  EXPECT_EQ(b.pixel(15, 15), 0xFFBFBFBFu);
  EXPECT_EQ(c.opacity(), 1.0f);
  c.fill_rect({0, 0, 1, 1}, Color(0xFF000000));  // clip and translation gone
  EXPECT_EQ(b.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.pixel(1, 1), 0xFF000000u);
}

TEST(CanvasTest, RoundedClipCutsCornersOfWhatIsDrawnInside) {
  // A ripple (circle) larger than its button stays inside the rounded shape.
  Bitmap b(60, 40, kWhite);
  Canvas c(b, 1);
  {
    CanvasSaver saver(c);
    c.clip_rounded_rect({10, 10, 40, 20}, 8);
    c.fill_circle({30, 20}, 100, kRed);
  }
  EXPECT_EQ(b.pixel(10, 10), kWhite);       // cut corner
  EXPECT_EQ(b.pixel(30, 20), 0xFFFF0000u);  // centre
  EXPECT_EQ(b.pixel(30, 10), 0xFFFF0000u);  // straight top edge
  EXPECT_EQ(b.pixel(30, 9), kWhite);        // outside
  c.fill_circle({0, 0}, 3, kRed);           // after restore: no clip
  EXPECT_EQ(b.pixel(0, 0), 0xFFFF0000u);
}

TEST(CanvasTest, ImagesAreFilteredAndTakeOpacity) {
  Bitmap image(2, 1);
  image.pixels() = {0xFF000000, 0xFFFFFFFF};
  // Same size: the pixels as they are.
  Bitmap same(2, 1, 0);
  Canvas(same, 1).draw_image(image, {0, 0, 2, 1});
  EXPECT_EQ(same.pixels(), image.pixels());
  // Four times wider: a ramp from black to white, ends clamped.
  Bitmap wide(8, 1, 0);
  Canvas(wide, 1).draw_image(image, {0, 0, 8, 1});
  EXPECT_EQ(wide.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(wide.pixel(7, 0), 0xFFFFFFFFu);
  for (int x = 1; x < 8; ++x) EXPECT_GE(wide.pixel(x, 0) & 0xFF, wide.pixel(x - 1, 0) & 0xFF);
  EXPECT_GT(wide.pixel(4, 0) & 0xFF, 0x40u);
  EXPECT_LT(wide.pixel(3, 0) & 0xFF, 0xC0u);
  // Opacity 0.5 over transparent: premultiplied half black, half white.
  Bitmap faded(2, 1, 0);
  Canvas fc(faded, 1);
  fc.set_opacity(0.5f);
  fc.draw_image(image, {0, 0, 2, 1});
  EXPECT_EQ(faded.pixel(0, 0), 0x80000000u);
  EXPECT_EQ(faded.pixel(1, 0), 0x80808080u);
}

TEST(BitmapTest, PngRoundTripKeepsTranslucentPixelsAndTheCacheDecodesOnce) {
  const std::string folder = PLOVREN_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(folder + "/images");
  Bitmap b(3, 2, 0);
  b.pixels() = {0xFF3C82FE, 0x80400000, 0x00000000, 0x40101010, 0xFFFFFFFF, 0xC0000060};
  ASSERT_TRUE(b.save_png(folder + "/images/round_trip.png"));
  Bitmap back = Bitmap::load_png(folder + "/images/round_trip.png");
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  for (std::size_t i = 0; i < b.pixels().size(); ++i) {
    for (int shift : {0, 8, 16, 24}) {
      EXPECT_NEAR(int((back.pixels()[i] >> shift) & 0xFF), int((b.pixels()[i] >> shift) & 0xFF), 1) << i;
    }
  }

  plovren::ImageCache cache(folder);
  auto first = cache.load("images/round_trip.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(cache.load("images/round_trip.png"), first);
  EXPECT_EQ(cache.load("images/missing.png"), nullptr);
  EXPECT_TRUE(Bitmap::load_png(folder + "/images/missing.png").pixels().empty());
}

}  // namespace
