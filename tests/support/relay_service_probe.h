#pragma once
// RelayServiceProbe: the test seam of RelayService, for tests, benchmarks and
// the fuzzer; the product never includes it. It gives the address up front
// (no lookup plugin needed), hands a chunk to the read path as a connection
// would deliver it, and tells when each read arrives and has been dealt
// with, so that a test can send the next chunk only after the previous one
// was read on its own (TCP would otherwise be free to join them).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <plovren/socket.h>
#include <plovren/utf8_decoder.h>

#include "relay/relay_service.h"

class RelayServiceProbe {
 public:
  static void setAddress(RelayService& relay, std::string address) { relay.ipAddress_ = std::move(address); }

  static void receive(RelayService& relay, const std::shared_ptr<plovren::Socket>& connection,
                      plovren::Utf8Decoder& decoder, std::span<const std::uint8_t> chunk) {
    relay.onReceive(connection, decoder, chunk);
  }

  // `arrived` runs before a read from a connection is decoded, `handled`
  // after it has been answered; either may be empty.
  static void watchReads(RelayService& relay, std::function<void()> arrived, std::function<void()> handled) {
    relay.readArrived_ = std::move(arrived);
    relay.readHandled_ = std::move(handled);
  }
};
