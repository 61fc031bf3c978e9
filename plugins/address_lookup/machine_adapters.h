#pragma once
// The network adapters of this PC with their IPv4 addresses and default routes.

#include <optional>
#include <string>
#include <vector>

#include "network_adapter.h"

namespace plovren_plugins::address_lookup {

// One entry per IPv4 address, in the system's order. Absent when the system
// does not tell; `failure` gets the reason then.
std::optional<std::vector<NetworkAdapter>> machine_adapters(std::string& failure);

}  // namespace plovren_plugins::address_lookup
