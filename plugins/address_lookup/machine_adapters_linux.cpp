/*
 * Builds the adapter list from two sources: getifaddrs gives the addresses and flags, and
 * /proc/net/route gives the default routes. The two are joined by interface name, so each address
 * of an interface gets the same metric. If the route table cannot be read, the adapters are still
 * listed, but without metrics.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "machine_adapters.h"

namespace plovren_plugins::address_lookup {

namespace {

// Interface name -> lowest metric of the default routes through it, from the
// kernel's main routing table. A default route without a gateway (a device
// route, as VPN clients set) counts too: the adapter kind rules those out.
std::map<std::string, std::uint32_t> defaultRouteMetrics() {
  std::map<std::string, std::uint32_t> metrics;
  std::ifstream table("/proc/net/route");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name;
    unsigned long destination = 0, gateway = 0, flags = 0, references = 0, use = 0, mask = 0;
    std::uint32_t metric = 0;
    // Destination, gateway, flags and mask are hexadecimal in this table, the counters and the
    // metric decimal, hence the switches of base.
    fields >> name >> std::hex >> destination >> gateway >> flags >> std::dec >> references >> use >> metric >>
        std::hex >> mask;
    // A default route has both destination and mask zero; a line that does not parse is skipped.
    if (!fields || destination != 0 || mask != 0 || !(flags & 0x1 /* RTF_UP */)) continue;
    auto [entry, added] = metrics.emplace(name, metric);
    // Keeps the lowest metric: routes of 600 and then 100 through one interface leave 100.
    if (!added && metric < entry->second) entry->second = metric;
  }
  return metrics;
}

AdapterKind kindOf(unsigned flags) {
  if (flags & IFF_LOOPBACK) return AdapterKind::loopback;
  if (flags & IFF_POINTOPOINT) return AdapterKind::tunnel;
  return AdapterKind::other;
}

}  // namespace

std::optional<std::vector<NetworkAdapter>> machine_adapters(std::string& failure) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    failure = std::string("the interfaces cannot be listed: ") + std::strerror(errno);
    return std::nullopt;
  }
  const auto metrics = defaultRouteMetrics();
  std::vector<NetworkAdapter> adapters;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before the family is
    // read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    NetworkAdapter adapter;
    adapter.name = entry->ifa_name;
    std::memcpy(adapter.address.data(), &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, 4);
    adapter.kind = kindOf(entry->ifa_flags);
    adapter.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
    // With no match the metric stays absent, which marks an adapter without a default route.
    if (auto metric = metrics.find(adapter.name); metric != metrics.end()) adapter.defaultRouteMetric = metric->second;
    adapters.push_back(std::move(adapter));
  }
  freeifaddrs(list);
  return adapters;
}

}  // namespace plovren_plugins::address_lookup
