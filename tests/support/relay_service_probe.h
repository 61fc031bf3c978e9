#pragma once
// RelayServiceProbe: the test seam of RelayService, for tests, benchmarks and
// the fuzzer; the product never includes it. It gives the address up front
// (no lookup plugin needed), hands the relay a connection as its listener
// would, and tells when each read arrives and has been dealt
// with, so that a test can send the next chunk only after the previous one
// was read on its own (TCP would otherwise be free to join them).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <plovren/socket.h>

#include "relay/relay_service.h"

class RelayServiceProbe {
 public:
  static void setAddress(RelayService& relay, std::string address) { relay.ipAddress_ = std::move(address); }

  // Starts the service on the address given (the Start button would look it
  // up afresh, through a plugin the test may not have).
  static void serveGivenAddress(RelayService& relay) {
    relay.wanted_ = true;
    relay.serve();
  }

  // Takes a connection as the listener would: its reads go through the
  // relay's read path from then on.
  static void accept(RelayService& relay, std::shared_ptr<plovren::Socket> connection) {
    relay.onConnection(std::move(connection));
  }

  // `arrived` runs before a read from a connection is handled, `handled`
  // after it has been answered; either may be empty.
  static void watchReads(RelayService& relay, std::function<void()> arrived, std::function<void()> handled) {
    relay.readArrived_ = std::move(arrived);
    relay.readHandled_ = std::move(handled);
  }
};
