#pragma once
// The PC's own IPv4 address as the system resolver sees it.

#include <optional>
#include <string>

namespace plovren_plugins::address_lookup {

// Dotted-decimal text of the first IPv4 address that the resolver lists for
// the host name of this PC; absent when there is none. `failure` gets the
// reason then. Blocking: it may wait for the resolver.
std::optional<std::string> internal_address(std::string& failure);

}  // namespace plovren_plugins::address_lookup
