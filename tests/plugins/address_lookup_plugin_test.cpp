// The address-lookup plugin registered as a host would, queried through its
// channel from a UI loop.

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "plovren/messenger.h"
#include "plovren/platform_runner.h"
#include "plovren/plugin_registry.h"
#include "plovren/run_until_complete.h"
#include "plovren/socket.h"
#include "plugin_entries.h"

using plovren::Task;

namespace {

struct AddressLookup : testing::Test {
  AddressLookup() { AddressLookupPluginRegisterWithRegistrar(registry.registrar("address_lookup")); }
  ~AddressLookup() override {
    // Posted: run() clears an earlier stop(), and the thread may not have
    // reached run() yet.
    platform.post([this] { platform.stop(); });
    platformThread.join();
  }

  plovren::QueuePlatformRunner platform;
  std::thread platformThread{[this] { platform.run(); }};
  plovren::EventLoop ui;
  plovren::Messenger messenger{ui, platform};
  plovren::PluginRegistry registry{messenger};
  plovren::MethodChannel channel{messenger, "plovren/address_lookup"};
};

bool isDottedDecimal(const std::string& text) {
  unsigned parts[4];
  char rest;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4)
    return false;
  for (unsigned part : parts)
    if (part > 255) return false;
  return true;
}

}  // namespace

TEST_F(AddressLookup, AnswersAnIpv4AddressOfThisPc) {
  plovren::run_until_complete(
      ui,
      [&]() -> Task<void> {
        const auto answer = co_await channel.invoke_method("getInternalAddress");
        EXPECT_TRUE(answer.is_string()) << answer.dump();
        if (!answer.is_string()) co_return;
        const auto address = answer.get<std::string>();
        EXPECT_TRUE(isDottedDecimal(address)) << address;
        // It belongs to this PC: a listener can be bound to it (nothing is sent).
        auto listener = co_await plovren::ServerSocket::bind(address, 0);
        listener->close();
      },
      std::chrono::seconds(20));
}

TEST_F(AddressLookup, OtherMethodsAreNotImplemented) {
  plovren::run_until_complete(ui, [&]() -> Task<void> {
    std::string code;
    try {
      co_await channel.invoke_method("getExternalAddress");
    } catch (const plovren::ChannelError& e) {
      code = e.code();
    }
    EXPECT_EQ(code, "not-implemented");
  });
}
