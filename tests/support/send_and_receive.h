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
#include <thread>

#include "event_signal.h"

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

// Waits until something accepts connections on address:22222.
inline bool waitForListener(const std::string& address, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    plovren::EventLoop loop;
    bool connected = plovren::run_until_complete(loop, [&]() -> plovren::Task<bool> {
      try {
        auto socket = co_await plovren::Socket::connect(address, 22222);
        socket->destroy();
        co_return true;
      } catch (const plovren::SocketError&) {
        co_return false;
      }
    });
    if (connected) return true;
    // No event announces the listener of another process: look again shortly.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}
