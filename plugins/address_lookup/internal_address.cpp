/*
 * Finds the IPv4 address of this PC by two routes. The adapter listing goes to choose_address
 * together with a callback that resolves the PC's own host name, so the resolver is asked only if
 * that callback is run. Both routes report through strings: the listing's reason is kept apart and
 * joined to the resolver's reason when both fail.
 */
#include "internal_address.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstring>

#include "address_choice.h"
#include "machine_adapters.h"

namespace plovren_plugins::address_lookup {

namespace {

#ifdef _WIN32
// Winsock must be started by every user; the count is kept by the system.
struct WinsockSession {
  WSADATA data{};
  int status = WSAStartup(MAKEWORD(2, 2), &data);
  ~WinsockSession() {
    // WSACleanup must pair with a successful WSAStartup only, so a failed start is not undone
    // here.
    if (status == 0) WSACleanup();
  }
};
#endif

Ipv4Address addressOf(const sockaddr_in& address) {
  Ipv4Address bytes;
  std::memcpy(bytes.data(), &address.sin_addr, 4);
  return bytes;
}

}  // namespace

std::optional<std::string> host_name_address(std::string& failure) {
#ifdef _WIN32
  // Lives until the function returns, because gethostname and getaddrinfo both need Winsock
  // started.
  WinsockSession winsock;
  if (winsock.status != 0) {
    failure = "Winsock could not be started (error " + std::to_string(winsock.status) + ")";
    return std::nullopt;
  }
#endif
  char host[256] = {};
  // One byte less than the array is offered, so the zeroed last byte still ends the text if a long
  // name is cut.
  if (gethostname(host, sizeof host - 1) != 0) {
    failure = "the host name is not available";
    return std::nullopt;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int status = getaddrinfo(host, nullptr, &hints, &list);
  if (status != 0) {
    failure = std::string("the host name \"") + host + "\" cannot be resolved (error " + std::to_string(status) + ")";
    return std::nullopt;
  }
  std::optional<std::string> found;
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
      found = dotted(addressOf(*reinterpret_cast<const sockaddr_in*>(entry->ai_addr)));
      break;
    }
  }
  // The list is freed on the way out with or without a match; found holds its own text by then.
  freeaddrinfo(list);
  if (!found) failure = std::string("the host name \"") + host + "\" has no IPv4 address";
  return found;
}

std::optional<std::string> internal_address(std::string& failure) {
  std::string listing;
  // A failed listing is not final: an empty adapter list is passed on instead, and the reason
  // waits in listing.
  const auto adapters = machine_adapters(listing);
  auto chosen = choose_address(adapters ? *adapters : std::vector<NetworkAdapter>{}, [&] {
    auto address = host_name_address(failure);
    if (!address && !listing.empty()) failure += "; " + listing;
    return address;
  });
  // Reached with an empty reason when no look-up reported an error but no address was accepted
  // either.
  if (!chosen && failure.empty())
    failure = "no adapter with a default route has a LAN address, and the host name gives loopback or link-local only";
  return chosen;
}

}  // namespace plovren_plugins::address_lookup
