/*
 * Runs journal-writing pages in a UiHarness and checks when their lifecycle hooks fire, how a
 * close-page event pops routes, what a resize rebuilds and which debug lines come out. The home
 * factory makes a page, the page makes a state, and the state's hooks append to a Journal that the
 * test holds too, so the record can still be read after the page is gone. The start page is
 * mounted by the first frame_at(), not by the harness's constructor, so a test that needs the page
 * steps a frame first.
 */
#include "common_library/routes/base/base_page.h"

#include <gtest/gtest.h>

#include "common_library/eventbus/event_bus.h"
#include "common_library/eventbus/event_bus_bean.h"
#include "common_library/routes/base/base_no_title_page.h"
#include "plovren_toolkit/ui/debug_trace.h"
#include "plovren_toolkit/ui/navigator.h"
#include "plovren_toolkit/ui/sized_box.h"
#include "plovren_toolkit/ui/ui_binding.h"
#include "ui_harness.h"

namespace {

using namespace std::chrono_literals;
using plovren::ui::AppSettings;
using plovren::ui::ElementPtr;
using plovren::ui::UiBinding;
using plovren::ui::testing::UiHarness;

struct Journal {
  std::vector<std::string> hooks;
  std::vector<bool> build_finish_seen_by_build;  // isBuildFinish at each buildContent
  // Compares whole entries, label included, so with two pages in one journal "start:dispose" does
  // not count "service:dispose".
  int count(const std::string& hook) const { return int(std::count(hooks.begin(), hooks.end(), hook)); }
};

// A page as the screens write them: hooks call the base first (disposal
// does its own work first).
class JournalState : public BaseNoTitlePageState {
 public:
  JournalState(std::shared_ptr<Journal> journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void init_state() override {
    BaseNoTitlePageState::init_state();
    note("create");
  }
  void onBuildFinish() override {
    BaseNoTitlePageState::onBuildFinish();
    note("buildFinish");
  }
  ElementPtr buildContent() override {
    note("content");
    journal_->build_finish_seen_by_build.push_back(isBuildFinish);
    return std::make_shared<plovren::ui::SizedBox>(10.f, 10.f);
  }
  void dispose() override {
    note("dispose");
    BaseNoTitlePageState::dispose();
  }

 private:
  void note(const std::string& hook) { journal_->hooks.push_back(label_ + ":" + hook); }
  std::shared_ptr<Journal> journal_;
  std::string label_;
};

class JournalPage : public BaseNoTitlePage {
 public:
  JournalPage(std::shared_ptr<Journal> journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  std::unique_ptr<plovren::ui::PageState> create_state() const override {
    return std::make_unique<JournalState>(journal_, label_);
  }

 private:
  std::shared_ptr<Journal> journal_;
  std::string label_;
};
// Inherits create_state(), so its states are JournalStates too and differ from the start page's by
// their label alone.
class ServicePage : public JournalPage {
  using JournalPage::JournalPage;
};

AppSettings journal_settings(std::shared_ptr<Journal> journal) {
  AppSettings settings;
  settings.home = [journal] { return std::make_shared<JournalPage>(journal, "start"); };
  return settings;
}

// The last route is the top one. There must be a route, and its state must be a JournalState, or
// the cast throws std::bad_cast. The reference is good only while that page is mounted.
JournalState& top_state(UiHarness& ui) {
  return dynamic_cast<JournalState&>(*ui.navigator().routes().back()->host().state());
}

TEST(BaseWidgetStateTest, HooksRunInOrderAndBuildFinishComesOnceAfterTheFirstFrame) {
  auto journal = std::make_shared<Journal>();
  UiHarness ui(journal_settings(journal));
  // Taken before the first frame mounts the page, so the difference of one below is the page's own
  // observer.
  std::size_t observers_before = UiBinding::instance().observer_count();
  ui.frame_at(0ms);
  JournalState& state = top_state(ui);
  EXPECT_TRUE(state.isBuildFinish);
  EXPECT_TRUE(state.closePageEventSubscription.value().active());
  EXPECT_EQ(UiBinding::instance().observer_count(), observers_before + 1);
  EXPECT_EQ(journal->hooks, (std::vector<std::string>{"start:create", "start:content", "start:buildFinish"}));
  // During the first frame's build the flag was still false.
  EXPECT_EQ(journal->build_finish_seen_by_build, (std::vector<bool>{false}));

  // The refresh leads to one more build, in the frame at 20 ms. The frame at 40 ms shows that no
  // further build follows and that onBuildFinish does not run again.
  ui.run([&] { state.onRefreshState(); });
  ui.frame_at(20ms);
  ui.frame_at(40ms);
  EXPECT_EQ(journal->count("start:content"), 2);
  EXPECT_EQ(journal->count("start:buildFinish"), 1);
  EXPECT_EQ(journal->build_finish_seen_by_build, (std::vector<bool>{false, true}));

  // An empty window takes the page down, which must also remove its observer. `state` must not be
  // used from here on.
  ui.resize({0, 0});
  EXPECT_EQ(journal->hooks.back(), "start:dispose");
  EXPECT_EQ(UiBinding::instance().observer_count(), observers_before);
}

TEST(BaseWidgetStateTest, RefreshingADisposedPageIsReported) {
  // The last moment the state object certainly exists is the end of its own
  // disposal hook.
  struct LateRefresh : JournalState {
    using JournalState::JournalState;
    bool* reported = nullptr;
    void dispose() override {
      JournalState::dispose();
      try {
        // The base's disposal has already run, so this call must throw std::logic_error. An
        // exception of another type would pass through and fail the test.
        onRefreshState();
      } catch (const std::logic_error&) {
        *reported = true;
      }
    }
  };
  struct LatePage : BaseNoTitlePage {
    bool* reported;
    explicit LatePage(bool* flag) : reported(flag) {}
    std::unique_ptr<plovren::ui::PageState> create_state() const override {
      auto state = std::make_unique<LateRefresh>(std::make_shared<Journal>(), "late");
      state->reported = reported;
      return state;
    }
  };
  // Declared before the harness, so it outlives it: the state writes through this pointer while it
  // is being disposed.
  bool reported = false;
  AppSettings settings;
  settings.home = [&] { return std::make_shared<LatePage>(&reported); };
  UiHarness ui(std::move(settings));
  ui.frame_at(0ms);
  ui.run([&] { ui.navigator().pop(); });
  EXPECT_TRUE(reported);
}

TEST(BaseWidgetStateTest, OneClosePageEventMakesEveryAttachedPagePopOneRoute) {
  auto journal = std::make_shared<Journal>();
  UiHarness ui(journal_settings(journal));
  ui.frame_at(0ms);
  ui.run([&] { ui.navigator().push(std::make_shared<ServicePage>(journal, "service")); });
  ui.frame_at(20ms);
  ASSERT_EQ(ui.navigator().depth(), 2u);

  // Both pages are subscribed and each answers with one pop, so a single event takes the depth
  // from 2 to 0.
  ui.run([] { EventManager::instance().fire(ClosePageEvent{}); });
  EXPECT_EQ(ui.navigator().depth(), 0u);
  EXPECT_EQ(journal->count("service:dispose"), 1);
  EXPECT_EQ(journal->count("start:dispose"), 1);
}

TEST(BaseWidgetStateTest, AClosePageEventPostedBeforeAnyPageReachesNoLaterPage) {
  auto journal = std::make_shared<Journal>();
  UiHarness ui(journal_settings(journal));
  // Posted and delivered before the first frame mounts the start page.
  ui.run([] { EventManager::instance().fire(ClosePageEvent{}); });
  ui.frame_at(0ms);
  // A second frame gives an event delivered late the chance to close the page.
  ui.frame_at(20ms);
  EXPECT_EQ(ui.navigator().depth(), 1u);
  EXPECT_EQ(journal->count("start:dispose"), 0);
}

TEST(BaseWidgetStateTest, AResizeRebuildsThePageAndItsContent) {
  auto journal = std::make_shared<Journal>();
  UiHarness ui(journal_settings(journal));
  ui.frame_at(0ms);
  // The state outlives the resize: its content is built a second time, but it is neither created
  // again nor told again that its build finished.
  ui.resize({1458, 1080});
  ui.frame_at(100ms);
  EXPECT_EQ(journal->count("start:content"), 2);
  EXPECT_EQ(journal->count("start:create"), 1);
  EXPECT_EQ(journal->count("start:buildFinish"), 1);
}

TEST(BaseWidgetStateTest, TracesNameThePageInDevelopmentBuildsOnly) {
  std::vector<std::string> lines;
  plovren::ui::set_debug_trace_sink([&](std::string_view line) { lines.emplace_back(line); });
  {
    auto journal = std::make_shared<Journal>();
    UiHarness ui(journal_settings(journal));
    ui.frame_at(0ms);
    ui.run([] { EventManager::instance().fire(ClosePageEvent{}); });
  }
  // The sink holds a reference to `lines`, so it is removed before `lines` goes away, but after
  // the harness's teardown could still write to it.
  plovren::ui::set_debug_trace_sink({});
  if constexpr (!plovren::ui::kDebugTraces) {
    EXPECT_TRUE(lines.empty());
    return;
  }
  std::vector<std::string> tails;
  for (const auto& line : lines) {
    // rfind() from position 0 matches at the start or not at all. The prefix has 13 characters, so
    // with five digits the text begins at 18, and substr(18) below stays within the line.
    ASSERT_EQ(line.rfind("JournalState#", 0), 0u) << line;
    // "JournalState#" and five hex digits.
    ASSERT_EQ(line.find_first_not_of("0123456789abcdef", 13), 18u) << line;
    tails.push_back(line.substr(18));
  }
  // The first four lines come from mounting and the first frame, the fifth from the event, and the
  // last two from the pop it causes.
  EXPECT_EQ(tails, (std::vector<std::string>{
                       " : initState... =================>> onCreate",
                       " : didChangeDependencies... ",
                       " : addPostFrameCallback... isBuildFinish : true",
                       " : onBuildFinish... =================>> onResume",
                       " : 事件总线 ：关闭页面...",
                       " : deactivate... ",
                       " : dispose... =================>> onDestory",
                   }));
}

}  // namespace
