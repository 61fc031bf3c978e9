#pragma once
// Which of the PC's addresses a device on the LAN can reach: a pure choice
// over the adapter list, so that it can be tried on any set-up.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "network_adapter.h"

namespace plovren_plugins::address_lookup {

// The address of the adapter that carries the default route with the lowest
// metric, among adapters that are up, are neither loopback nor tunnels, and
// have an address outside 127/8, 169.254/16 and 0.0.0.0. On equal metrics the
// one listed first wins. Absent when no adapter qualifies.
std::optional<Ipv4Address> lan_address(std::span<const NetworkAdapter> adapters);

// lan_address as text; where it is absent, whatever `hostNameAddress` gives
// (the first IPv4 address of the host name), which is asked only then, unless
// that is a loopback or link-local address: never an address to serve on.
std::optional<std::string> choose_address(std::span<const NetworkAdapter> adapters,
                                          const std::function<std::optional<std::string>()>& hostNameAddress);

}  // namespace plovren_plugins::address_lookup
