/*
 * Checks which locales the Chinese delegate accepts and which text set a running frame ends up
 * with. Loading the Chinese set prints its paste label, so the tests capture standard output
 * before they create the harness and count the loads by the printed lines.
 */
#include "common_library/utils/chinese_cupertino_localizations.h"

#include <gtest/gtest.h>

#include "plovren_toolkit/ui/basic_texts_delegate.h"
#include "plovren_toolkit/ui/cupertino_texts_delegate.h"
#include "plovren_toolkit/ui/standard_texts_delegate.h"
#include "ui_harness.h"

namespace {

using namespace std::chrono_literals;
using plovren::ui::Locale;

TEST(ChineseDelegateTest, SupportsEveryChineseLocaleAndNoOther) {
  ChineseDelegate delegate;
  EXPECT_TRUE(delegate.is_supported(Locale{"zh", ""}));
  EXPECT_TRUE(delegate.is_supported(Locale{"zh", "Hans"}));
  EXPECT_TRUE(delegate.is_supported(Locale{"zh", "TW"}));
  EXPECT_FALSE(delegate.is_supported(Locale{"en", "US"}));
  EXPECT_FALSE(delegate.should_reload(delegate));
}

// The frame of the application: Chinese first, then the toolkit's sets.
plovren::ui::AppSettings chinese_frame() {
  plovren::ui::AppSettings settings;
  settings.locale = Locale{"zh", ""};
  // The order matters: for a Chinese locale both of the first two can supply CupertinoTexts, and
  // the earlier one wins.
  settings.localizations_delegates = {
      std::make_shared<ChineseDelegate>(), std::make_shared<plovren::ui::DefaultCupertinoTextsDelegate>(),
      std::make_shared<plovren::ui::StandardTextsDelegate>(), std::make_shared<plovren::ui::BasicTextsDelegate>()};
  settings.supported_locales = {Locale{"en", "US"}, Locale{"zh", "Hans"}, Locale{"zh", ""}};
  return settings;
}

TEST(ChineseDelegateTest, TheFrameLoadsItOnceAndItPrintsThePasteLabel) {
  ::testing::internal::CaptureStdout();
  {
    plovren::ui::testing::UiHarness ui(chinese_frame());
    ui.frame_at(0ms);
    // A resize builds the frame again but keeps the loaded set.
    ui.resize({1458, 1080});
    ui.frame_at(100ms);
    // The cast gives null if another delegate's set was chosen, which the assertion below catches
    // before the pointer is used.
    const auto* texts =
        dynamic_cast<const ChineseCupertinoLocalizations*>(ui.frame().texts(typeid(plovren::ui::CupertinoTexts)));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->paste_button_label(), "粘贴");
    EXPECT_EQ(texts->locale, (Locale{"zh", ""}));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "粘贴\n");
}

TEST(ChineseDelegateTest, AFrameBuiltFromScratchLoadsItAgain) {
  ::testing::internal::CaptureStdout();
  {
    plovren::ui::testing::UiHarness ui(chinese_frame());
    ui.frame_at(0ms);
    // An empty window drops the frame together with its loaded texts, so the next size builds a
    // new one and the label is printed a second time.
    ui.resize({0, 0});
    ui.resize({729, 540});
    ui.frame_at(100ms);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "粘贴\n粘贴\n");
}

TEST(ChineseDelegateTest, ForAnEnglishLocaleTheNextDelegateAnswers) {
  plovren::ui::AppSettings settings = chinese_frame();
  // ChineseDelegate refuses "en", so it is passed over without loading, nothing is printed, and
  // the label comes from the toolkit's set.
  settings.locale = Locale{"en", "US"};
  ::testing::internal::CaptureStdout();
  plovren::ui::testing::UiHarness ui(std::move(settings));
  ui.frame_at(0ms);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  const auto* texts =
      dynamic_cast<const plovren::ui::CupertinoTexts*>(ui.frame().texts(typeid(plovren::ui::CupertinoTexts)));
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->paste_button_label(), "Paste");
}

}  // namespace
