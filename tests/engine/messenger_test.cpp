#include "plovren/messenger.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "channel_fixture.h"
#include "plovren/platform_runner.h"
#include "plovren/plugin.h"
#include "plovren/plugin_registry.h"
#include "plovren/run_until_complete.h"
#include "plovren/ui_thread.h"

using plovren::ChannelError;
using plovren::Task;

namespace {

// What a plugin library does in its registration entry, through the C API.
void register_echo_plugin(PlovrenPluginRegistrarRef registrar) {
  plovren::plugin::set_method_handler(
      registrar, "test/echo", [](const std::string& method, const nlohmann::json& args, plovren::plugin::Reply& reply) {
        if (method == "echo")
          reply.success({{"echoed", args}});
        else if (method == "fail")
          reply.error("bad", "asked to fail");
        // any other method: left unanswered
      });
}

}  // namespace

TEST_F(ChannelFixture, RoundTripRunsTheHandlerOnThePlatformThreadAndRepliesOnTheUiThread) {
  const std::thread::id platform_thread = std::this_thread::get_id();
  register_echo_plugin(registry.registrar("echo_plugin"));
  std::thread::id handler_thread;
  messenger.set_method_handler("test/where", [&](const plovren::MethodCall&, plovren::MethodResult result) {
    handler_thread = std::this_thread::get_id();
    result.success("here");
  });
  auto answer = run_on_ui([&]() -> Task<nlohmann::json> {
    plovren::MethodChannel channel(messenger, "test/echo");
    // (Built outside the braced list: g++ 12 rejects string literals in
    // initializer lists inside coroutines.)
    nlohmann::json arguments = nlohmann::json::object();
    arguments["n"] = 1;
    arguments["s"] = "文字";
    auto reply = co_await channel.invoke_method("echo", arguments);
    EXPECT_TRUE(ui.in_loop_thread());
    co_await plovren::MethodChannel(messenger, "test/where").invoke_method("where");
    co_return reply;
  });
  EXPECT_EQ(answer, (nlohmann::json{{"echoed", {{"n", 1}, {"s", "文字"}}}}));
  EXPECT_EQ(handler_thread, platform_thread);
}

TEST_F(ChannelFixture, ErrorsReachTheCallerAsChannelErrors) {
  register_echo_plugin(registry.registrar("echo_plugin"));
  auto codes = run_on_ui([&]() -> Task<std::vector<std::string>> {
    std::vector<std::string> seen;
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"test/echo", "fail"}, {"test/echo", "other"}, {"test/nobody", "anything"}};
    for (const auto& [channel, method] : calls) {
      try {
        co_await plovren::MethodChannel(messenger, channel).invoke_method(method);
        seen.push_back("no error");
      } catch (const ChannelError& e) {
        seen.push_back(e.code());
      }
    }
    co_return seen;
  });
  EXPECT_EQ(codes, (std::vector<std::string>{"bad", "not-implemented", "no-handler"}));
}

TEST_F(ChannelFixture, RegistrarIsOnePerPluginName) {
  auto a = registry.registrar("a");
  EXPECT_EQ(a, registry.registrar("a"));
  EXPECT_NE(a, registry.registrar("b"));
  EXPECT_STREQ(PlovrenRegistrarPluginName(a), "a");
}

// A plugin's worker that answers while the program closes: the UI loop and
// the messenger are already gone, and the answer must go nowhere.
TEST(ChannelShutdown, AnswerAfterTheUiLoopIsGoneGoesNowhere) {
  plovren::QueuePlatformRunner platform;
  auto ui = std::make_unique<plovren::EventLoop>();
  auto messenger = std::make_unique<plovren::Messenger>(*ui, platform);
  std::optional<plovren::MethodResult> pending;
  messenger->set_method_handler("test/slow", [&](const plovren::MethodCall&, plovren::MethodResult result) {
    pending.emplace(std::move(result));
    platform.stop();
  });
  bool resumed = false;
  {
#if defined(__SANITIZE_ADDRESS__)
    // The caller can never resume once its loop is gone, so its frame stays
    // behind; that is the price of not touching freed memory.
    __lsan::ScopedDisabler leaks_expected;
#endif
    ui->post([&] {
      auto caller = [](plovren::Messenger& m, bool& done) -> Task<void> {
        co_await plovren::MethodChannel(m, "test/slow").invoke_method("wait");
        done = true;
      };
      caller(*messenger, resumed).detach();
      plovren::EventLoop::current().stop();
    });
    ui->run();
  }
  platform.run();
  ASSERT_TRUE(pending) << "the handler did not run";
  messenger.reset();
  ui.reset();
  std::thread([&] { pending->success(42); }).join();
  EXPECT_FALSE(resumed);
}
