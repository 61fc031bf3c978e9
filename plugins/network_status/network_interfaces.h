#pragma once
// The machine's network interfaces as far as connectivity is concerned.

#include <string>
#include <vector>

namespace plovren_plugins::network_status {

struct NetworkInterface {
  std::string name;
  bool up = false;  // administratively up and with a carrier
  bool loopback = false;
  bool has_address = false;  // at least one IPv4 or IPv6 address assigned
};

// The interfaces the system lists now (an empty list when it cannot be read).
std::vector<NetworkInterface> list_network_interfaces();

// Connected means some interface other than loopback is up and addressed:
// an interface without an address carries no traffic for us.
bool is_connected(const std::vector<NetworkInterface>& interfaces);

}  // namespace plovren_plugins::network_status
