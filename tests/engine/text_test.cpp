/*
 * Checks measuring, line breaking and truncation of text laid out with the shipped fonts. Expected
 * widths are mostly built from other measured widths, such as 2.5 times one character, so the
 * cases do not depend on exact glyph sizes. All tests share the one Fonts instance, which the
 * fixture sets up before the first of them runs.
 */
#include "plovren/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plovren::Fonts;
using plovren::TextLayout;
using plovren::TextStyle;

class TextTest : public testing::Test {
 protected:
  // With system fonts off, a glyph cannot come from whatever the machine has installed, which
  // would make the widths vary.
  static void SetUpTestSuite() { Fonts::instance().use_system_fonts(false); }
  // A width of 0 means no wrapping limit and a line count of 0 means no cap on lines.
  static TextLayout lay(const std::string& text, float width = 0, int lines = 0, float scale = 1, int weight = 400) {
    return Fonts::instance().layout(text, TextStyle{20, plovren::Color(0xFF000000), weight, 0}, width, lines, scale);
  }
  static float width_of(const std::string& text) { return lay(text).size.width; }
};

TEST_F(TextTest, ShippedFontsAreUsedAndBoldIsItsOwnFace) {
  std::string regular = Fonts::instance().font_source(400);
  std::string bold = Fonts::instance().font_source(600);
  EXPECT_NE(regular.find("data/plovren_assets/fonts/NotoSansCJKsc-Regular.subset.otf"), std::string::npos) << regular;
  EXPECT_NE(bold.find("NotoSansCJKsc-Bold.subset.otf"), std::string::npos) << bold;
  // The switch to the bold face lies exactly between 599 and 600.
  EXPECT_EQ(Fonts::instance().font_source(599), regular);
  // Every character of the scene exists in the subset: a missing one would
  // be drawn as the same empty box, so all ideographs measure the same.
  EXPECT_GT(width_of("服务正在运行"), 5 * width_of("服"));
}

TEST_F(TextTest, MeasuresInLogicalPixelsAtAnyScale) {
  TextLayout one = lay("本机IP：127.0.0.1");
  TextLayout two = lay("本机IP：127.0.0.1", 0, 0, 2);
  EXPECT_GT(one.size.width, 100);
  EXPECT_NEAR(two.size.width, one.size.width, 1);
  EXPECT_NEAR(two.size.height, one.size.height, 0.5);
  EXPECT_EQ(one.line_count, 1);
  EXPECT_FALSE(one.truncated);
  // Widths add up: no hidden spacing between runs.
  EXPECT_NEAR(width_of("本机IP"), width_of("本机") + width_of("IP"), 1);
}

TEST_F(TextTest, BreaksLinesCjkAnywhereLatinAtSpaces) {
  float cjk = width_of("服");
  float hello = width_of("hello");
  struct Case {
    const char* name;
    std::string text;
    float width;
    int max_lines;
    int lines;
    bool truncated;
  };
  // Widths with a fraction keep the breaks away from rounding. At 2.5 characters, six ideographs
  // go two to a line and need 3 lines; at 4.5, twelve need 3 lines but may use 2, so the text is
  // truncated.
  const Case cases[] = {
      {"no limit", "服务正在运行 hello world", 0, 0, 1, false},
      {"cjk wraps between characters", "服务正在运行", cjk * 2.5f, 0, 3, false},
      {"latin wraps at the space", "hello hello", hello * 1.5f, 0, 2, false},
      {"a word wider than the line breaks inside", "hellohellohello", hello * 1.2f, 0, 3, false},
      {"newline always breaks", "服务\n运行", 0, 0, 2, false},
      {"trailing newline gives an empty line", "服务\n", 0, 0, 2, false},
      {"cut to two lines", "服务正在运行服务正在运行", cjk * 4.5f, 2, 2, true},
      {"exactly two lines is not cut", "服务正在", cjk * 2.5f, 2, 2, false},
      {"cut at a newline", "服务\n正在\n运行", 0, 2, 2, true},
      {"empty", "", 100, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayout layout = lay(c.text, c.width, c.max_lines);
    EXPECT_EQ(layout.line_count, c.lines);
    EXPECT_EQ(layout.truncated, c.truncated);
    if (c.width > 0) {
      EXPECT_LE(layout.size.width, c.width);
    }
  }
}

TEST_F(TextTest, LatinWordsStayWholeAndTheLineKeepsNoTrailingSpace) {
  float hello = width_of("hello");
  TextLayout layout = lay("hello hello", hello * 1.5f);
  ASSERT_EQ(layout.line_count, 2);
  // The line has room for "hello" and the space after it, so a counted trailing space would make
  // the result wider than the word.
  EXPECT_NEAR(layout.size.width, hello, 0.5);
}

TEST_F(TextTest, EllipsisFitsInTheWidthAndAMeasuredWidthHoldsItsText) {
  const std::string text = "启动失败，端口已被占用 port 22222 busy";
  float full = width_of(text);
  // Feeding a measured width back must not cut the text, while one pixel less, below, must.
  TextLayout exact = lay(text, full, 1);
  EXPECT_EQ(exact.line_count, 1);
  EXPECT_FALSE(exact.truncated);
  TextLayout cut = lay(text, full - 1, 1);
  EXPECT_TRUE(cut.truncated);
  EXPECT_LE(cut.size.width, full - 1);
  EXPECT_GT(cut.size.width, full / 2);
}

TEST_F(TextTest, MalformedUtf8IsDrawnAsReplacementNotDropped) {
  // "cd" is a separate literal because a hex escape takes in all hex digits that follow, and c and
  // d are hex digits.
  TextLayout bad = lay(std::string("ab\xff\xc3") + "cd");
  EXPECT_EQ(bad.line_count, 1);
  EXPECT_GT(bad.size.width, width_of("abcd"));
}

}  // namespace
