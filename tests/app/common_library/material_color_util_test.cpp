#include "common_library/utils/material_color_util.h"

#include <gtest/gtest.h>

namespace {

using plovren::Color;

TEST(MaterialColorUtilTest, BrandBlueSwatchMatchesToTheLastDigit) {
  plovren::ui::ColorSwatch swatch = MaterialColorUtil::createMaterialColor(Color(0xFF3C82FE));
  EXPECT_EQ(swatch.primary, Color(0xFF3C82FE));
  // In insertion order. 200 needs rounding halves away from zero; 400 needs
  // the double product 0.1 × 4 (d = 0.09999999999999998); 500 is the base.
  std::vector<std::pair<int, Color>> expected{
      {50, Color(0xFF94BAFE)},  {100, Color(0xFF8AB4FE)}, {200, Color(0xFF77A8FE)}, {300, Color(0xFF639BFE)},
      {400, Color(0xFF4F8EFE)}, {500, Color(0xFF3C82FE)}, {600, Color(0xFF3675E5)}, {700, Color(0xFF3068CB)},
      {800, Color(0xFF2A5BB2)}, {900, Color(0xFF244E98)}};
  ASSERT_EQ(swatch.shades.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(swatch.shades[i].first, expected[i].first);
    EXPECT_EQ(swatch.shades[i].second.argb, expected[i].second.argb)
        << std::hex << "key " << std::dec << expected[i].first;
  }
}

TEST(MaterialColorUtilTest, ExtremeChannelsStayPutOnTheirSide) {
  // Red 255 stays in the lighter shades, blue 0 in the darker ones; the
  // alpha of the base is not carried over.
  plovren::ui::ColorSwatch swatch = MaterialColorUtil::createMaterialColor(Color(0x80FF8000));
  for (const auto& [key, shade] : swatch.shades) {
    EXPECT_EQ(shade.alpha(), 0xFF) << key;
    if (key <= 500) {
      EXPECT_EQ(shade.red(), 0xFF) << key;
    }
    if (key >= 500) {
      EXPECT_EQ(shade.blue(), 0x00) << key;
    }
  }
  EXPECT_EQ(swatch.primary, Color(0x80FF8000));
}

}  // namespace
