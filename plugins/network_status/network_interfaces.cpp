/*
 * Reduces an interface list to one answer: a single entry must pass all three tests, and an empty
 * list gives false.
 */
#include "network_interfaces.h"

#include <algorithm>

namespace plovren_plugins::network_status {

bool is_connected(const std::vector<NetworkInterface>& interfaces) {
  return std::any_of(interfaces.begin(), interfaces.end(),
                     [](const NetworkInterface& i) { return i.up && !i.loopback && i.has_address; });
}

}  // namespace plovren_plugins::network_status
