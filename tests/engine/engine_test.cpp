#include "plovren/engine.h"

#include <gtest/gtest.h>

#include "plovren/utf.h"

#ifndef TEST_APP_PATH
#error "TEST_APP_PATH must name the test application library"
#endif

TEST(Engine, LoadsTheApplicationAndRunsItsEntryOnTheUiThreadThenDisposesItOnShutdown) {
  plovren::QueuePlatformRunner platform;
  testing::internal::CaptureStdout();
  std::string error;
  {
    plovren::Engine engine({"assets", "icudtl.dat", TEST_APP_PATH, {"a", "b c", "文字"}}, platform);
    if (!engine.start()) error = engine.error();
    engine.shutdown();
    engine.shutdown();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(error, "");
  EXPECT_EQ(out,
            "test app entry on UI thread=1 args=[a][b c][文字]\n"
            "test app shutdown hook\n");
}

TEST(Engine, AMissingApplicationFileFailsStart) {
  plovren::QueuePlatformRunner platform;
  plovren::Engine engine({"assets", "icudtl.dat", "no/such/app.so", {}}, platform);
  EXPECT_FALSE(engine.start());
  EXPECT_NE(engine.error().find("no/such/app.so"), std::string::npos);
}

TEST(Utf, RoundTripsAndReplacesInvalidInput) {
  const std::string text = "本机IP：1.2.3.4 \xF0\x9F\x98\x80";
  EXPECT_EQ(plovren::utf16_to_utf8(plovren::utf8_to_utf16(text)), text);
  EXPECT_EQ(plovren::utf8_to_utf16("\xE6\x9C"), u"\uFFFD\uFFFD");  // cut sequence
  EXPECT_EQ(plovren::utf8_to_utf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(plovren::utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}
