/*
 * Drives plovren::WindowManager against a message handler instead of a native window, and checks
 * which channel methods it sends, in what order and with what arguments. Each test runs a
 * coroutine through run_on_ui. Meanwhile the handler logs method names, keeps the arguments of
 * waitUntilReadyToShow, and answers with success or the error code "no-window". The assertions
 * read that log once run_on_ui has returned.
 */
#include "plovren_toolkit/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_fixture.h"
#include "product_window.h"

using plovren::Task;

namespace {

// Stands in for the native side: records each call and answers it, failing
// the methods named in fail.
struct WindowManagerApi : ChannelFixture {
  std::vector<std::string> methods;
  nlohmann::json options;
  std::vector<std::string> fail;

  void SetUp() override {
    messenger.set_method_handler(plovren::WindowManager::kChannel,
                                 [this](const plovren::MethodCall& call, plovren::MethodResult result) {
                                   methods.push_back(call.method);
                                   if (call.method == "waitUntilReadyToShow") options = call.arguments;
                                   // The name is logged before this check, so a refused call still
                                   // appears in methods. That is why each expected list in the
                                   // failure test ends with the failing call itself.
                                   if (std::find(fail.begin(), fail.end(), call.method) != fail.end())
                                     result.error("no-window", "refused");
                                   else
                                     result.success();
                                 });
  }

  // What the application's entry does: initialise, then ready-to-show with a
  // completion that shows and then focuses. The manager is a temporary on
  // purpose: requests must not depend on it.
  Task<void> start_up() {
    co_await plovren::WindowManager(messenger).ensure_initialized();
    // Binds to the fixture's member, so the completion reaches a messenger that outlives both
    // temporary managers.
    plovren::Messenger& m = messenger;
    co_await plovren::WindowManager(messenger).wait_until_ready_to_show(product_window::options(),
                                                                        [&m]() -> Task<void> {
                                                                          plovren::WindowManager window(m);
                                                                          co_await window.show();
                                                                          co_await window.focus();
                                                                        });
  }
};

}  // namespace

TEST_F(WindowManagerApi, StartUpSendsTheOptionsThenShowsAndFocuses) {
  run_on_ui([&] { return start_up(); });
  EXPECT_EQ(methods, (std::vector<std::string>{"ensureInitialized", "waitUntilReadyToShow", "show", "focus"}));
  EXPECT_EQ(options, nlohmann::json::parse(R"({
    "size": {"width": 729.0, "height": 540.0}, "center": true,
    "minimumSize": {"width": 729.0, "height": 540.0}, "maximumSize": {"width": 729.0, "height": 540.0},
    "skipTaskbar": false, "title": "岚石AI助手", "titleBarStyle": "normal"})"));
}

TEST_F(WindowManagerApi, UnsetOptionsAreNotSent) {
  run_on_ui([&] { return plovren::WindowManager(messenger).wait_until_ready_to_show({}); });
  // options starts as a null JSON value, which differs from an empty object, so this also shows
  // that the call arrived.
  EXPECT_EQ(options, nlohmann::json::object());
}

TEST_F(WindowManagerApi, AFailureStopsTheSequenceAndReachesTheCaller) {
  struct Case {
    std::string failing;
    std::vector<std::string> reached;
  };
  const std::vector<Case> cases = {
      {"ensureInitialized", {"ensureInitialized"}},
      {"waitUntilReadyToShow", {"ensureInitialized", "waitUntilReadyToShow"}},
      {"show", {"ensureInitialized", "waitUntilReadyToShow", "show"}},
  };
  for (const auto& c : cases) {
    // One fixture serves all the cases; without this, the second case would find the first one's
    // "ensureInitialized" ahead of its own calls.
    methods.clear();
    fail = {c.failing};
    std::string code = run_on_ui([&]() -> Task<std::string> {
      try {
        // With "show" failing, the exception leaves the completion before focus is requested and
        // comes out here, so the log stops at three names.
        co_await start_up();
      } catch (const plovren::ChannelError& e) {
        co_return e.code();
      }
      // Returned when nothing was thrown, so a swallowed failure shows up as a mismatch with
      // "no-window".
      co_return std::string("no error");
    });
    EXPECT_EQ(code, "no-window") << c.failing;
    EXPECT_EQ(methods, c.reached) << c.failing;
  }
}
