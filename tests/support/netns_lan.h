#pragma once
// The PC's address in the test's network namespace: scripts/netns-run gives
// the namespace a LAN (lan0, 10.66.0.2) and names its address in
// PLOVREN_NETNS_LAN; the relay with the real address lookup serves there,
// never on loopback. Without it (a relay given its address by the test),
// 127.0.0.1.

#include <cstdlib>
#include <string>

inline std::string netnsLanAddress() {
  const char* lan = std::getenv("PLOVREN_NETNS_LAN");
  return lan && *lan ? lan : "127.0.0.1";
}
