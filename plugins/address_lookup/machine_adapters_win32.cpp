// winsock2.h must come before windows.h, which iphlpapi.h pulls in.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <cstring>

#include "machine_adapters.h"

namespace plovren_plugins::address_lookup {

namespace {

// Converts in two calls, the first only to learn the length. That length counts the terminator, so
// "LAN" gives 4 and the string is made 3 long; a result of 1 or less means empty text or a
// failure, and both give an empty string.
std::string narrow(const wchar_t* text) {
  if (!text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

AdapterKind kindOf(IFTYPE type) {
  switch (type) {
    case IF_TYPE_SOFTWARE_LOOPBACK:
      return AdapterKind::loopback;
    case IF_TYPE_ETHERNET_CSMACD:
      return AdapterKind::ethernet;
    case IF_TYPE_IEEE80211:
      return AdapterKind::wireless;
    case IF_TYPE_TUNNEL:
    case IF_TYPE_PPP:
    case IF_TYPE_PROP_VIRTUAL:  // the type of several VPN clients' adapters
      return AdapterKind::tunnel;
    default:
      return AdapterKind::other;
  }
}

bool hasIpv4Gateway(const IP_ADAPTER_ADDRESSES& adapter) {
  for (auto* gateway = adapter.FirstGatewayAddress; gateway; gateway = gateway->Next) {
    const SOCKADDR* address = gateway->Address.lpSockaddr;
    if (address == nullptr || address->sa_family != AF_INET) continue;
    if (reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr != 0) return true;
  }
  return false;
}

}  // namespace

// Fetches the whole adapter list into one buffer, then flattens it to one item per IPv4 address.
// The structures point into that buffer, so it must outlive the loops below.
std::optional<std::vector<NetworkAdapter>> machine_adapters(std::string& failure) {
  // Gateways and metrics are given from Windows Vista on, so Windows 7 has them.
  const ULONG flags =
      GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  // Starts as an overflow so that the loop makes its first call.
  ULONG status = ERROR_BUFFER_OVERFLOW;
  // The list can grow between the size query and the call; a few rounds are enough.
  for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
    // When the buffer is too small, the call writes the needed length to size, and the next round
    // allocates that much.
    buffer.resize(size);
    status =
        GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  std::vector<NetworkAdapter> adapters;
  // No addresses to report is a valid answer, so it gives an empty list and not a failure.
  if (status == ERROR_NO_DATA) return adapters;
  if (status != NO_ERROR) {
    failure = "the adapters cannot be listed (error " + std::to_string(status) + ")";
    return std::nullopt;
  }
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    // The gateway belongs to the adapter, so it is looked up once and applies to each of its
    // addresses.
    const bool gateway = hasIpv4Gateway(*adapter);
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      const SOCKADDR* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      NetworkAdapter item;
      item.name = narrow(adapter->FriendlyName);
      std::memcpy(item.address.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
      item.kind = kindOf(adapter->IfType);
      item.up = adapter->OperStatus == IfOperStatusUp;
      // Without a gateway the metric stays absent, even though Windows gives the interface a
      // metric anyway.
      if (gateway) item.defaultRouteMetric = adapter->Ipv4Metric;
      adapters.push_back(std::move(item));
    }
  }
  return adapters;
}

}  // namespace plovren_plugins::address_lookup
