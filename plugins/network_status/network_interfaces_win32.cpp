// winsock2.h must come before windows.h, which iphlpapi.h pulls in.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <vector>

#include "network_interfaces.h"

namespace plovren_plugins::network_status {

namespace {
// The first call returns the length including the terminator, so the string is made one shorter;
// null, empty or unconvertible text gives an empty string.
std::string narrow(const wchar_t* text) {
  if (!text) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}
}  // namespace

// Gives one item per adapter, so nothing has to be merged by name. AF_UNSPEC asks for IPv4 and
// IPv6 addresses together.
std::vector<NetworkInterface> list_network_interfaces() {
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG status = ERROR_BUFFER_OVERFLOW;
  // The list can grow between the size query and the call; a few rounds are enough.
  for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
    // After an overflow, size holds the length the call asked for, so each further round uses a
    // larger buffer.
    buffer.resize(size);
    status =
        GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  // Covers a system with no addresses as well as a real error: the caller sees an empty list for
  // both.
  if (status != NO_ERROR) return {};
  std::vector<NetworkInterface> interfaces;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    NetworkInterface item;
    item.name = narrow(adapter->FriendlyName);
    item.up = adapter->OperStatus == IfOperStatusUp;
    item.loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
    // Unicast addresses are not skipped by the flags, so a first entry proves that at least one is
    // assigned.
    item.has_address = adapter->FirstUnicastAddress != nullptr;
    interfaces.push_back(std::move(item));
  }
  return interfaces;
}

}  // namespace plovren_plugins::network_status
