// The lookup and the relay on a LAN of the test's own: in the network
// namespace this test runs in (scripts/netns-run), one end of a veth pair
// gets 10.200.0.1/24 and the default route, and in a mount namespace of the
// test's own the host name maps to 127.0.1.1, as on Debian desktops. Nothing
// leaves the namespace: the pair's other end is in it too.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "console_process.h"
#include "internal_address.h"
#include "machine_adapters.h"
#include "send_and_receive.h"

using namespace std::chrono_literals;
using namespace plovren_plugins::address_lookup;

namespace {

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    pclose(pipe);
  }
  return output;
}

class LanAddress : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Interfaces are made only where nothing but loopback has an address: in
    // the machine's own namespace this stops here.
    const auto global = commandOutput("ip -4 -o addr show scope global 2>&1");
    if (!global.empty()) {
      setUpFailure = "not in a network namespace of its own (run under scripts/netns-run --loopback-only): " + global;
      return;
    }
    if (std::system("ip link add kv0 type veth peer name kv1 && ip addr add 10.200.0.1/24 dev kv0 &&"
                    " ip link set kv0 up && ip link set kv1 up && ip route add default via 10.200.0.2 dev kv0") != 0) {
      setUpFailure = "the veth pair and its route cannot be made";
      return;
    }
    // Still single-threaded here, which a new mount namespace needs.
    char hostName[256] = {};
    gethostname(hostName, sizeof hostName - 1);
    char hosts[] = "/tmp/lan_address_test_hosts_XXXXXX";
    const int file = mkstemp(hosts);
    const std::string lines = std::string("127.0.0.1 localhost\n127.0.1.1 ") + hostName + "\n";
    const bool written = file >= 0 && write(file, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    if (file >= 0) close(file);
    const bool mounted = written && unshare(CLONE_NEWNS) == 0 &&
                         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         mount(hosts, "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
    if (!mounted) setUpFailure = std::string("the host name cannot be mapped to 127.0.1.1: ") + std::strerror(errno);
    unlink(hosts);
    // A veth end is running once its peer is up: soon, but not at once.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!vethRunning()) {
      if (std::chrono::steady_clock::now() > deadline) {
        setUpFailure = "kv0 did not come up within 20 s";
        return;
      }
      std::this_thread::sleep_for(10ms);
    }
  }

  static bool vethRunning() {
    std::string failure;
    const auto adapters = machine_adapters(failure);
    return adapters && std::any_of(adapters->begin(), adapters->end(),
                                   [](const NetworkAdapter& adapter) { return adapter.name == "kv0" && adapter.up; });
  }

  void SetUp() override { ASSERT_TRUE(setUpFailure.empty()) << setUpFailure; }

  static inline std::string setUpFailure;
};

TEST_F(LanAddress, TheAdapterWithTheDefaultRouteWinsOverTheHostName) {
  std::string failure;
  // The Debian set-up holds: today's rule alone would give loopback.
  EXPECT_EQ(host_name_address(failure), "127.0.1.1") << failure;

  const auto adapters = machine_adapters(failure);
  ASSERT_TRUE(adapters) << failure;
  const auto veth = std::find_if(adapters->begin(), adapters->end(),
                                 [](const NetworkAdapter& adapter) { return adapter.name == "kv0"; });
  ASSERT_NE(veth, adapters->end());
  EXPECT_EQ(veth->address, (Ipv4Address{10, 200, 0, 1}));
  EXPECT_EQ(veth->defaultRouteMetric, 0u);

  EXPECT_TRUE(veth->up);

  EXPECT_EQ(internal_address(failure), "10.200.0.1") << failure;
}

TEST_F(LanAddress, TheRelayListensOnTheLanAddressOnly) {
  ConsoleProcess relay(RELAY_CONSOLE_PATH, {"--keys", "print"});
  ASSERT_TRUE(relay.started());
  EXPECT_EQ(relay.readLine(20s), "relay: stopped, address 10.200.0.1");
  ASSERT_EQ(relay.readLine(20s), "relay: running on 10.200.0.1:22222");

  EXPECT_EQ(sendAndReceive("10.200.0.1", R"({"type":"HEARTBEAT","data":null})", 10s), R"({"code":0,"data":"OK"})");
  // Bound to that address, not to every one: loopback is refused.
  EXPECT_THROW(sendAndReceive("127.0.0.1", R"({"type":"HEARTBEAT","data":null})", 10s), std::exception);
}

}  // namespace
