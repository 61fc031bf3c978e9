#include "address_choice.h"

#include <cstdio>

namespace plovren_plugins::address_lookup {

namespace {

bool reachableFromLan(const Ipv4Address& address) {
  if (address[0] == 127) return false;                       // loopback
  if (address[0] == 169 && address[1] == 254) return false;  // link-local: no DHCP answer
  return address != Ipv4Address{};
}

// Dotted-decimal text of an address outside 127/8, 169.254/16 and 0.0.0.0.
bool usableHostNameAddress(const std::string& text) {
  unsigned parts[4];
  char rest;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4)
    return false;
  Ipv4Address address;
  for (int i = 0; i < 4; ++i) {
    if (parts[i] > 255) return false;
    address[i] = static_cast<std::uint8_t>(parts[i]);
  }
  return reachableFromLan(address);
}

}  // namespace

std::string dotted(const Ipv4Address& address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
  return text;
}

std::optional<Ipv4Address> lan_address(std::span<const NetworkAdapter> adapters) {
  const NetworkAdapter* best = nullptr;
  for (const auto& adapter : adapters) {
    if (!adapter.up || !adapter.defaultRouteMetric) continue;
    if (adapter.kind == AdapterKind::loopback || adapter.kind == AdapterKind::tunnel) continue;
    if (!reachableFromLan(adapter.address)) continue;
    if (!best || *adapter.defaultRouteMetric < *best->defaultRouteMetric) best = &adapter;
  }
  if (!best) return std::nullopt;
  return best->address;
}

std::optional<std::string> choose_address(std::span<const NetworkAdapter> adapters,
                                          const std::function<std::optional<std::string>()>& hostNameAddress) {
  if (auto address = lan_address(adapters)) return dotted(*address);
  // A host name mapped to loopback (127.0.1.1 on Debian desktops, 127.0.0.1
  // on a PC with no network yet) or a link-local address is reachable by no
  // scanner: a relay listening there would look as if it ran.
  auto address = hostNameAddress();
  if (!address || !usableHostNameAddress(*address)) return std::nullopt;
  return address;
}

}  // namespace plovren_plugins::address_lookup
