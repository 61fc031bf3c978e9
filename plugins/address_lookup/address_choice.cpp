#include "address_choice.h"

#include <cstdio>

namespace plovren_plugins::address_lookup {

namespace {

bool reachableFromLan(const Ipv4Address& address) {
  if (address[0] == 127) return false;                       // loopback
  if (address[0] == 169 && address[1] == 254) return false;  // link-local: no DHCP answer
  return address != Ipv4Address{};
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
  return hostNameAddress();
}

}  // namespace plovren_plugins::address_lookup
