#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <map>

#include "network_interfaces.h"

namespace plovren_plugins::network_status {

std::vector<NetworkInterface> list_network_interfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  // getifaddrs gives one entry per address (and one per link), so the
  // entries are merged by interface name.
  std::map<std::string, NetworkInterface> by_name;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    auto& item = by_name[entry->ifa_name];
    item.name = entry->ifa_name;
    item.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
    item.loopback = entry->ifa_flags & IFF_LOOPBACK;
    if (entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6))
      item.has_address = true;
  }
  freeifaddrs(list);
  std::vector<NetworkInterface> interfaces;
  for (auto& [name, item] : by_name) interfaces.push_back(std::move(item));
  return interfaces;
}

}  // namespace plovren_plugins::network_status
