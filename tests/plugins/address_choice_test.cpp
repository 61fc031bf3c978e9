// The choice of the address a device on the LAN can reach, on the adapter
// lists of real set-ups (names, kinds and metrics as the systems report them).

#include "address_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace plovren_plugins::address_lookup;

namespace {

// Runs the address choice over a table of adapter lists and compares the outcome with the address
// expected for that machine. A row supplies the adapters, what resolving the host name would give,
// the expected result and whether the host name has to be consulted. The test passes the host name
// in as a callback that counts its calls, so it checks both which address is chosen and how it was
// reached. No real adapter or resolver is touched, which keeps the results the same on any
// machine.
constexpr auto none = std::nullopt;

// A metric of none means that the adapter carries no default route, which is different from metric
// 0, a valid and very low one.
NetworkAdapter adapter(std::string name, Ipv4Address address, AdapterKind kind, bool up,
                       std::optional<std::uint32_t> defaultRouteMetric) {
  return {std::move(name), address, kind, up, defaultRouteMetric};
}

// Up and addressed, yet without a default route, as a real loopback interface is listed.
NetworkAdapter loopback() { return adapter("lo", {127, 0, 0, 1}, AdapterKind::loopback, true, none); }

// One row of the table. The order of the adapters is part of the input, since it decides between
// equal metrics.
struct SetUp {
  const char* what;
  std::vector<NetworkAdapter> adapters;
  // The first IPv4 address of the host name, used only where no adapter qualifies.
  std::optional<std::string> hostName;
  // Absent when no usable address should be found, even if hostName holds one.
  std::optional<std::string> expected;
  // Rows that leave this out expect an adapter to qualify and the resolver to stay unasked.
  bool fromHostName = false;  // no adapter qualifies: today's rule decides
};

// To qualify, an adapter must be up, have a default route, be neither loopback nor tunnel, and
// hold an address outside 127.x and 169.254.x. Among those the lowest metric wins: 25 beats 35
// although the Wi-Fi adapter is listed first, and at 25 against 25 the first listed is taken. The
// VPN's metric 1 loses to 35 because its kind rules it out beforehand. Most rows give a host name
// address that differs from the expected one, or none, so a wrong fallback shows up.
const std::vector<SetUp> setUps = {
    {"a single Ethernet adapter",
     {loopback(), adapter("eth0", {192, 168, 1, 20}, AdapterKind::ethernet, true, 100)},
     "192.168.1.20",
     "192.168.1.20"},
    {"Linux desktop: the host name maps to 127.0.1.1",
     {loopback(), adapter("wlp2s0", {192, 168, 0, 23}, AdapterKind::other, true, 600)},
     "127.0.1.1",
     "192.168.0.23"},
    {"Wi-Fi and Ethernet: the lower metric wins, whatever the order",
     {adapter("WLAN", {192, 168, 1, 34}, AdapterKind::wireless, true, 35),
      adapter("Ethernet", {192, 168, 1, 12}, AdapterKind::ethernet, true, 25)},
     "192.168.1.34",
     "192.168.1.12"},
    {"equal metrics: the adapter listed first",
     {adapter("Ethernet 2", {10, 0, 0, 7}, AdapterKind::ethernet, true, 25),
      adapter("Ethernet", {10, 0, 1, 7}, AdapterKind::ethernet, true, 25)},
     none,
     "10.0.0.7"},
    {"Hyper-V vEthernet listed first, without a gateway",
     {adapter("vEthernet (Default Switch)", {172, 25, 240, 1}, AdapterKind::ethernet, true, none),
      adapter("vEthernet (WSL)", {172, 30, 96, 1}, AdapterKind::ethernet, true, none),
      adapter("WLAN", {192, 168, 31, 105}, AdapterKind::wireless, true, 50), loopback()},
     "172.25.240.1",
     "192.168.31.105"},
    {"VirtualBox host-only adapter beside Ethernet",
     {adapter("VirtualBox Host-Only Network", {192, 168, 56, 1}, AdapterKind::ethernet, true, none),
      adapter("Ethernet", {192, 168, 2, 101}, AdapterKind::ethernet, true, 25)},
     "192.168.56.1",
     "192.168.2.101"},
    {"VPN tunnel with the lowest metric",
     {adapter("VPN", {10, 8, 0, 6}, AdapterKind::tunnel, true, 1),
      adapter("WLAN", {192, 168, 1, 50}, AdapterKind::wireless, true, 35)},
     "10.8.0.6",
     "192.168.1.50"},
    {"an adapter that is down keeps its stale gateway",
     {adapter("Ethernet", {192, 168, 1, 9}, AdapterKind::ethernet, false, 5),
      adapter("WLAN", {192, 168, 1, 50}, AdapterKind::wireless, true, 35)},
     none,
     "192.168.1.50"},
    {"link-local address from a DHCP server that did not answer",
     {adapter("Ethernet", {169, 254, 12, 3}, AdapterKind::ethernet, true, 5),
      adapter("WLAN", {192, 168, 1, 50}, AdapterKind::wireless, true, 35)},
     none,
     "192.168.1.50"},
    {"a loopback address on a non-loopback adapter",
     {adapter("eth0", {127, 0, 1, 1}, AdapterKind::other, true, 5),
      adapter("eth1", {10, 1, 2, 3}, AdapterKind::other, true, 10)},
     none,
     "10.1.2.3"},
    {"no gateway anywhere: the host name's address, as before",
     {loopback(), adapter("Ethernet", {192, 168, 137, 1}, AdapterKind::ethernet, true, none)},
     "192.168.137.1",
     "192.168.137.1",
     true},
    {"only loopback (no network yet): the host name's loopback address is no address",
     {loopback()},
     "127.0.0.1",
     none,
     true},
    {"Debian host name mapping and no LAN", {loopback()}, "127.0.1.1", none, true},
    {"the host name resolves to a link-local address",
     {loopback(), adapter("Ethernet", {169, 254, 7, 9}, AdapterKind::ethernet, true, none)},
     "169.254.7.9",
     none,
     true},
    {"only a VPN tunnel carries a default route: the host name's address",
     {adapter("tun0", {10, 8, 0, 6}, AdapterKind::tunnel, true, 0),
      adapter("Ethernet", {192, 168, 1, 8}, AdapterKind::ethernet, true, none)},
     "192.168.1.8",
     "192.168.1.8",
     true},
    {"no adapters listed and an unresolvable host name", {}, none, none, true},
};

TEST(AddressChoice, ChoosesTheAddressTheLanReaches) {
  for (const auto& setUp : setUps) {
    SCOPED_TRACE(setUp.what);
    // Counted afresh for each row.
    int resolved = 0;
    const auto chosen = choose_address(setUp.adapters, [&] {
      ++resolved;
      return setUp.hostName;
    });
    EXPECT_EQ(chosen, setUp.expected);
    // The resolver may be slow: it is asked only where no adapter qualifies.
    EXPECT_EQ(resolved, setUp.fromHostName ? 1 : 0);
    // lan_address looks at the adapters alone, so it must be empty in precisely the rows that fall
    // back, including those where the final result is also none.
    EXPECT_EQ(lan_address(setUp.adapters).has_value(), !setUp.fromHostName);
  }
}

TEST(AddressChoice, WritesAddressesAsDottedDecimal) {
  EXPECT_EQ(dotted({0, 0, 0, 0}), "0.0.0.0");
  EXPECT_EQ(dotted({255, 255, 255, 255}), "255.255.255.255");
  EXPECT_EQ(dotted({10, 200, 0, 1}), "10.200.0.1");
}

}  // namespace
