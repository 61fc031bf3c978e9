#pragma once
// The PC's own IPv4 address: the one a device on the LAN can reach.

#include <optional>
#include <string>

namespace plovren_plugins::address_lookup {

// Dotted-decimal text of the address of the adapter that carries the default
// route (see lan_address); where no adapter qualifies, host_name_address.
// Absent when neither gives one; `failure` gets the reason then. Blocking: it
// may wait for the resolver.
std::optional<std::string> internal_address(std::string& failure);

// Dotted-decimal text of the first IPv4 address that the resolver lists for
// the host name of this PC; absent when there is none. `failure` gets the
// reason then. Blocking.
std::optional<std::string> host_name_address(std::string& failure);

}  // namespace plovren_plugins::address_lookup
