#pragma once
// Sends one message to the relay's port at `address` over a real socket and
// returns its answer (everything up to the closing brace). Throws when the
// connection fails or `limit` passes first.

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "signal.h"

inline std::string sendAndReceive(const std::string& address, const std::string& message, std::chrono::seconds limit) {
  plovren::EventLoop loop;
  return plovren::run_until_complete(
      loop,
      [&]() -> plovren::Task<std::string> {
        auto socket = co_await plovren::Socket::connect(address, 22222);
        std::string answer;
        Signal signal;
        socket->listen([&](std::span<const std::uint8_t> bytes) {
          answer.append(bytes.begin(), bytes.end());
          signal.notify();
        });
        socket->write(message);
        co_await signal.until([&] { return answer.find('}') != std::string::npos; });
        socket->destroy();
        co_return answer;
      },
      limit);
}
