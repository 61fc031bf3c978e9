/*
 * Steps an AppFrame through mounting, resizing, emptying and text loading. The first four tests
 * judge it by the order of entries that the probe pages and the frame builder append to one shared
 * log. They advance time with frame_at and clear the log between steps, so that a comparison
 * covers only the latest step. The last two use no log and look up texts by type once the first
 * frame has run.
 */
#include "plovren_toolkit/ui/app_frame.h"

#include <gtest/gtest.h>

#include "plovren_toolkit/ui/basic_texts.h"
#include "plovren_toolkit/ui/basic_texts_delegate.h"
#include "plovren_toolkit/ui/cupertino_texts.h"
#include "plovren_toolkit/ui/cupertino_texts_delegate.h"
#include "plovren_toolkit/ui/screen_adapter.h"
#include "plovren_toolkit/ui/standard_texts.h"
#include "plovren_toolkit/ui/standard_texts_delegate.h"
#include "probe_pages.h"
#include "ui_harness.h"

namespace plovren::ui {
namespace {

using namespace std::chrono_literals;
using testing::FirstPage;
using testing::HookLog;
using testing::UiHarness;

// The home page and the builder share one log, so a single vector shows how their calls
// interleave. With reads_metrics set, the page depends on the window metrics and can be rebuilt by
// a change in them.
AppSettings probe_settings(std::shared_ptr<HookLog> log, bool reads_metrics) {
  AppSettings s;
  s.home = [log, reads_metrics] {
    return std::make_shared<FirstPage>(testing::ProbeOptions{log, "home", reads_metrics});
  };
  // The child is handed back unchanged, so the builder adds nothing but its log entry.
  s.builder = [log](BuildContext&, ElementPtr child) {
    log->entries.push_back("frame:build");
    return child;
  };
  return s;
}

TEST(AppFrameTest, FirstFrameMountsTheHomePageThenStaysIdle) {
  auto log = std::make_shared<HookLog>();
  UiHarness ui(probe_settings(log, false));
  // The harness has already set metrics and client by now, so this also shows that attaching alone
  // builds no page.
  EXPECT_EQ(log->entries.size(), 0u) << "nothing is built before the first frame";
  ui.frame_at(0ms);
  EXPECT_EQ(log->entries, (std::vector<std::string>{"home:init", "home:deps", "home:build", "frame:build"}));
  EXPECT_EQ(ui.navigator().route_names(), (std::vector<std::string>{"/"}));
  // Nothing is dirty or animating: no further frame is asked for.
  EXPECT_FALSE(ui.next_frame_due().has_value());
}

TEST(AppFrameTest, AResizeBuildsTheFrameAgainAndRebuildsPagesThatReadTheMetrics) {
  auto log = std::make_shared<HookLog>();
  UiHarness ui(probe_settings(log, true));
  ui.frame_at(0ms);
  // Without this, the entries from mounting would be compared along with those of the resize.
  log->entries.clear();

  // Going from 729 to 1458 doubles the width while the height stays 540, hence the factors 2.0 and
  // 1.0 below.
  ui.resize({1458, 540});
  ui.frame_at(100ms);
  EXPECT_EQ(log->entries, (std::vector<std::string>{"home:deps", "home:build", "frame:build"}));
  EXPECT_DOUBLE_EQ(ScreenAdapter::width_factor(), 2.0);
  EXPECT_DOUBLE_EQ(ScreenAdapter::height_factor(), 1.0);

  // A new pixel ratio is a metrics change but not a size change.
  log->entries.clear();
  // The size is the same as before and only the ratio changes, so the page that reads metrics is
  // rebuilt but "frame:build" must not appear.
  ui.resize({1458, 540}, 1.5f);
  ui.frame_at(200ms);
  EXPECT_EQ(log->entries, (std::vector<std::string>{"home:deps", "home:build"}));
}

// Counterpart of the test above: the size changes, yet only the builder runs, because the page was
// created with reads_metrics off.
TEST(AppFrameTest, APageThatReadNoMetricsIsNotRebuiltByAResize) {
  auto log = std::make_shared<HookLog>();
  UiHarness ui(probe_settings(log, false));
  ui.frame_at(0ms);
  log->entries.clear();
  ui.resize({800, 600});
  ui.frame_at(100ms);
  EXPECT_EQ(log->entries, (std::vector<std::string>{"frame:build"}));
}

TEST(AppFrameTest, AnEmptyWindowDiscardsThePagesAndASizeBackStartsFromScratch) {
  auto log = std::make_shared<HookLog>();
  UiHarness ui(probe_settings(log, false));
  ui.frame_at(0ms);
  // The push goes through run() so that it happens inside the loop and the work it queues is
  // drained before the next frame.
  ui.run([&] { ui.navigator().push(std::make_shared<testing::SecondPage>(testing::ProbeOptions{log, "second"})); });
  ui.frame_at(20ms);
  log->entries.clear();

  // resize() drains the loop too, so disposals queued for later turns have happened by the
  // comparison, without a frame_at call.
  ui.resize({0, 0});
  // Top first; no frame is needed for the pages to go.
  EXPECT_EQ(log->entries,
            (std::vector<std::string>{"second:deactivate", "second:dispose", "home:deactivate", "home:dispose"}));
  EXPECT_EQ(ui.frame().navigator(), nullptr);

  log->entries.clear();
  ui.resize({729, 540});
  ui.frame_at(1000ms);
  // "home:init" appears again, so the home page is mounted anew; the route list below shows that
  // the pushed page does not return.
  EXPECT_EQ(log->entries, (std::vector<std::string>{"home:init", "home:deps", "home:build", "frame:build"}));
  EXPECT_EQ(ui.navigator().route_names(), (std::vector<std::string>{"/"}));
}

TEST(AppFrameTest, ForEachKindOfTextsTheFirstSupportingDelegateWins) {
  // Supports only "zh" and returns a recognisable label, so the assertion can tell which delegate
  // supplied the texts.
  struct ChineseOnlyCupertino : DefaultCupertinoTextsDelegate {
    bool is_supported(const Locale& locale) const override { return locale.language == "zh"; }
    Task<std::shared_ptr<const Texts>> load(const Locale&) const override {
      struct Marked : DefaultCupertinoTexts {
        std::string paste_button_label() const override { return "marked"; }
      };
      std::shared_ptr<const Texts> texts = std::make_shared<const Marked>();
      co_return texts;
    }
  };
  AppSettings s;
  s.locale = Locale{"zh", ""};
  // The order matters: the marked delegate stands before the default one of the same kind.
  s.localizations_delegates = {std::make_shared<ChineseOnlyCupertino>(),
                               std::make_shared<DefaultCupertinoTextsDelegate>(),
                               std::make_shared<StandardTextsDelegate>(), std::make_shared<BasicTextsDelegate>()};
  UiHarness ui(std::move(s));
  ui.frame_at(0ms);
  const auto* cupertino = dynamic_cast<const CupertinoTexts*>(ui.frame().texts(typeid(CupertinoTexts)));
  ASSERT_NE(cupertino, nullptr);
  EXPECT_EQ(cupertino->paste_button_label(), "marked");
  const auto* standard = dynamic_cast<const StandardTexts*>(ui.frame().texts(typeid(StandardTexts)));
  ASSERT_NE(standard, nullptr);
  // The standard texts keep their own label, so the choice made for the Cupertino kind does not
  // carry over to another kind.
  EXPECT_EQ(standard->paste_button_label(), "粘贴");
  const auto* basic = dynamic_cast<const BasicTexts*>(ui.frame().texts(typeid(BasicTexts)));
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->text_direction(), TextDirection::ltr);
}

// With "fr" the lookup must give null for both kinds rather than fall back to texts in another
// language.
TEST(AppFrameTest, ALocaleNoDelegateSupportsLeavesThatKindUnloaded) {
  AppSettings s;
  s.locale = Locale{"fr", "FR"};
  s.localizations_delegates = {std::make_shared<DefaultCupertinoTextsDelegate>(),
                               std::make_shared<StandardTextsDelegate>()};
  UiHarness ui(std::move(s));
  ui.frame_at(0ms);
  EXPECT_EQ(ui.frame().texts(typeid(CupertinoTexts)), nullptr);
  EXPECT_EQ(ui.frame().texts(typeid(StandardTexts)), nullptr);
}

}  // namespace
}  // namespace plovren::ui
