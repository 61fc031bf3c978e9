#pragma once
// One IPv4 address of one network adapter, as the address choice sees it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plovren_plugins::address_lookup {

using Ipv4Address = std::array<std::uint8_t, 4>;

enum class AdapterKind {
  loopback,
  ethernet,
  wireless,
  tunnel,  // VPN, point-to-point and other tunnels: no scanner on the LAN reaches them
  other,
};

struct NetworkAdapter {
  std::string name;  // the system's name for the adapter, for reports
  Ipv4Address address{};
  AdapterKind kind = AdapterKind::other;
  bool up = false;  // administratively up and operational
  // Metric of the default route through this adapter (the lowest, if it has
  // several); absent when no default route (gateway) goes through it.
  std::optional<std::uint32_t> defaultRouteMetric;
};

// Dotted-decimal text of an address.
std::string dotted(const Ipv4Address& address);

}  // namespace plovren_plugins::address_lookup
