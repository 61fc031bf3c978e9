#include "plovren/engine.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plovren/hosted_engine.h"
#include "plovren/utf.h"

#ifndef TEST_APP_PATH
#error "TEST_APP_PATH must name the test application library"
#endif

namespace {

// What happened to the views and the platform of a test, in order; it
// outlives them. The UI thread writes to it too.
class Log {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// A view that logs the engine's calls into it and its own end. A call after
// its end reads freed memory, which this build's sanitizer reports.
class LoggingView final : public plovren::View {
 public:
  LoggingView(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  ~LoggingView() override { log_.add(name_ + " gone"); }
  void set_client(plovren::FrameClient* client) override {
    log_.add(name_ + (client ? " shows a client" : " shows nothing"));
  }
  const plovren::WindowMetrics& metrics() const override { return metrics_; }
  int frame_count() const override { return 0; }

 private:
  std::string name_;
  Log& log_;
  plovren::WindowMetrics metrics_{{100, 100}, 1, 1};
};

// A platform thread that is never run: its work waits until it is
// destroyed, and runs then, as the hosts' platform runners do.
class HeldPlatform final : public plovren::PlatformRunner {
 public:
  explicit HeldPlatform(Log& log) : log_(log) {}
  ~HeldPlatform() override {
    log_.add("platform runs what is queued");
    std::deque<std::function<void()>> queue;
    {
      std::lock_guard lock(mutex_);
      queue.swap(queue_);
    }
    for (auto& fn : queue) fn();
  }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }

 private:
  Log& log_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace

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

TEST(ViewAttachment, DetachesTheViewBeforeItGoesWhateverOrderTheEngineGoesIn) {
  // The handle is made after the view, so in one scope it goes before it;
  // the engine may go at any point.
  enum class Gone { kHandle, kView, kEngine };
  struct Case {
    const char* name;
    std::array<Gone, 3> order;
  };
  const Case cases[] = {
      {"handle, view, engine", {Gone::kHandle, Gone::kView, Gone::kEngine}},
      {"handle, engine, view", {Gone::kHandle, Gone::kEngine, Gone::kView}},
      {"engine, handle, view", {Gone::kEngine, Gone::kHandle, Gone::kView}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    plovren::QueuePlatformRunner platform;
    auto engine = std::make_unique<plovren::Engine>(plovren::EngineProject{"assets", "icudtl.dat", "", {}}, platform);
    auto view = std::make_unique<LoggingView>("view", log);
    std::optional<plovren::ViewAttachment> handle = engine->attach_view(*view);
    // Attaching waits until the UI thread connected the view.
    EXPECT_EQ(log.entries(), std::vector<std::string>{"view shows nothing"});
    for (Gone gone : c.order) {
      if (gone == Gone::kHandle) handle.reset();
      if (gone == Gone::kView) view.reset();
      if (gone == Gone::kEngine) engine.reset();
    }
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"view shows nothing", "view shows nothing", "view gone"}));
  }
}

TEST(ViewAttachment, AReplacedViewsHandleLeavesTheNewViewAttached) {
  Log log;
  plovren::QueuePlatformRunner platform;
  plovren::Engine engine({"assets", "icudtl.dat", "", {}}, platform);
  auto first = std::make_unique<LoggingView>("first", log);
  plovren::ViewAttachment first_handle = engine.attach_view(*first);
  auto second = std::make_unique<LoggingView>("second", log);
  plovren::ViewAttachment second_handle = engine.attach_view(*second);
  first_handle.reset();
  first.reset();
  // The second view is still the engine's: shutting down detaches it.
  engine.shutdown();
  second_handle.reset();
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"first shows nothing", "first shows nothing",
                                                     "second shows nothing", "first gone", "second shows nothing"}));
}

TEST(HostedEngine, EndsTheApplicationThenTheViewThenThePlatformWork) {
  Log log;
  testing::internal::CaptureStdout();
  {
    plovren::HostedEngine hosted({"assets", "icudtl.dat", TEST_APP_PATH, {}}, std::make_unique<HeldPlatform>(log));
    ASSERT_TRUE(hosted.start([&](plovren::EventLoop&) { return std::make_unique<LoggingView>("view", log); }))
        << hosted.error();
    ASSERT_NE(hosted.view(), nullptr);
    hosted.platform().post([&] { log.add("queued platform work"); });
    // The application's shutdown hook writes to standard output: the view
    // is detached after it ran.
    hosted.engine().loop().post([&] { log.add("application running"); });
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("test app shutdown hook\n"), std::string::npos) << out;
  EXPECT_EQ(log.entries(),
            (std::vector<std::string>{"view shows nothing", "application running", "view shows nothing", "view gone",
                                      "platform runs what is queued", "queued platform work"}));
}

TEST(HostedEngine, AFailedStartLeavesNothingThatUsesTheView) {
  struct Case {
    const char* name;
    const char* app_path;
    bool makes_view;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"no view", TEST_APP_PATH, false, {"platform runs what is queued"}},
      {"no application code",
       "no/such/app.so",
       true,
       {"view shows nothing", "view shows nothing", "view gone", "platform runs what is queued"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    {
      plovren::HostedEngine hosted({"assets", "icudtl.dat", c.app_path, {}}, std::make_unique<HeldPlatform>(log));
      EXPECT_FALSE(hosted.start([&](plovren::EventLoop&) -> std::unique_ptr<plovren::View> {
        if (!c.makes_view) return nullptr;
        return std::make_unique<LoggingView>("view", log);
      }));
      // The reason is the application code's; a view that could not be made
      // is the host's to report.
      EXPECT_EQ(hosted.error().find(c.app_path) != std::string::npos, c.makes_view) << hosted.error();
    }
    EXPECT_EQ(log.entries(), c.log);
  }
}

TEST(Utf, RoundTripsAndReplacesInvalidInput) {
  const std::string text = "本机IP：1.2.3.4 \xF0\x9F\x98\x80";
  EXPECT_EQ(plovren::utf16_to_utf8(plovren::utf8_to_utf16(text)), text);
  EXPECT_EQ(plovren::utf8_to_utf16("\xE6\x9C"), u"\uFFFD\uFFFD");  // cut sequence
  EXPECT_EQ(plovren::utf8_to_utf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(plovren::utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}
