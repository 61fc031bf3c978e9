/*
 * Lays out and paints AssetImage elements against a real PNG in a temporary folder and checks
 * single pixels of the result. Each test calls layout before painting, since layout receives the
 * FrameContext that leads to the image cache.
 */
#include "plovren_toolkit/ui/asset_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "plovren/canvas.h"
#include "plovren/image.h"
#include "plovren_toolkit/ui/frame_context.h"

namespace plovren::ui {
namespace {

class AssetImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("toolkit_ui_assets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder_ / "images");
    ASSERT_TRUE(Bitmap(4, 4, 0xFFFF0000).save_png((folder_ / "images" / "red.png").string()));
    // The cache gets the folder above "images", so asset names in the tests include that part.
    images_ = std::make_unique<ImageCache>(folder_.string());
    frame_.set_images(images_.get());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Paints the element at the origin of a white 60 × 40 bitmap.
  Bitmap painted(Element& element) {
    Bitmap target(60, 40, 0xFFFFFFFF);
    Canvas canvas(target, 1);
    element.paint(canvas, {0, 0});
    return target;
  }
  std::filesystem::path folder_;
  // Declared before frame_, which is given its raw pointer, so the cache is destroyed after the
  // frame context.
  std::unique_ptr<ImageCache> images_;
  FrameContext frame_;
};

TEST_F(AssetImageTest, AFixedSizeScalesThePicture) {
  AssetImage image("images/red.png", 20.f, 20.f);
  EXPECT_EQ(image.layout(Constraints::loose({60, 40}), frame_), (Size{20, 20}));
  ASSERT_TRUE(image.loaded());
  Bitmap target = painted(image);
  // x = 10 lies inside the 20 wide picture, though the source is only 4 wide; x = 30 lies outside
  // and stays white.
  EXPECT_EQ(target.pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(target.pixel(30, 10), 0xFFFFFFFFu);
}

TEST_F(AssetImageTest, InfiniteSizesFillTheArea) {
  AssetImage image("images/red.png", kUnbounded, kUnbounded);
  EXPECT_EQ(image.layout(Constraints::loose({60, 40}), frame_), (Size{60, 40}));
  // (59, 39) is the last pixel of the 60 × 40 area, so red there shows that the picture reaches
  // the far corner.
  EXPECT_EQ(painted(image).pixel(59, 39), 0xFFFF0000u);
}

TEST_F(AssetImageTest, AMissingPictureTakesItsRoomAndDrawsNothing) {
  // SetUp writes only red.png, so this name has no file behind it.
  AssetImage image("images/icon_common_dialog_background.png", kUnbounded, kUnbounded);
  EXPECT_EQ(image.layout(Constraints::loose({60, 40}), frame_), (Size{60, 40}));
  EXPECT_FALSE(image.loaded());
  EXPECT_EQ(painted(image).pixel(30, 20), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace plovren::ui
