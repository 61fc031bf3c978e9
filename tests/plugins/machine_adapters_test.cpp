// The adapter list that this system gives, read in a network namespace with
// loopback only (natively, or under Wine with its wineserver there too).

#include "machine_adapters.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "plovren/event_loop.h"
#include "plovren/run_until_complete.h"
#include "plovren/socket.h"

using namespace plovren_plugins::address_lookup;

TEST(MachineAdapters, ListsLoopbackAsUpWithoutADefaultRoute) {
  std::string failure;
  const auto adapters = machine_adapters(failure);
  ASSERT_TRUE(adapters) << failure;
  const auto loopback = std::find_if(adapters->begin(), adapters->end(), [](const NetworkAdapter& adapter) {
    return adapter.address == Ipv4Address{127, 0, 0, 1};
  });
  ASSERT_NE(loopback, adapters->end()) << "127.0.0.1 is not listed";
  EXPECT_EQ(loopback->kind, AdapterKind::loopback) << loopback->name;
  EXPECT_TRUE(loopback->up) << loopback->name;
  EXPECT_FALSE(loopback->defaultRouteMetric) << loopback->name;
  EXPECT_FALSE(loopback->name.empty());
}

TEST(MachineAdapters, EveryListedAddressBelongsToThisMachine) {
  // A listener binds only to an address of the machine (a byte-order slip
  // gives one that is not); nothing is sent.
  std::string failure;
  const auto adapters = machine_adapters(failure);
  ASSERT_TRUE(adapters) << failure;
  plovren::EventLoop loop;
  for (const auto& adapter : *adapters) {
    if (!adapter.up) continue;
    const auto address = dotted(adapter.address);
    SCOPED_TRACE(adapter.name + " " + address);
    auto bindOnce = [&]() -> plovren::Task<void> {
      auto listener = co_await plovren::ServerSocket::bind(address, 0);
      listener->close();
    };
    EXPECT_NO_THROW(plovren::run_until_complete(loop, bindOnce, std::chrono::seconds(20)));
  }
}
