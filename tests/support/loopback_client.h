#pragma once
// A relay client of the test's own on 127.0.0.1 (or on the LAN address of the
// test's network namespace), with blocking calls that each give up after a
// time limit: connect, write one message, read one answer, wait for the
// relay to close the connection.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LoopbackClient {
 public:
  // Connects to 127.0.0.1:port from `localAddress` (another loopback
  // address is another client to the relay); absent when nothing listens.
  static std::optional<LoopbackClient> connect(std::uint16_t port, const std::string& localAddress = "127.0.0.1");
  // The same to address:port, say the relay on netnsLanAddress() (netns_lan.h).
  static std::optional<LoopbackClient> connectTo(const std::string& address, std::uint16_t port,
                                                 const std::string& localAddress = "127.0.0.1");
  LoopbackClient(LoopbackClient&& other) noexcept;
  LoopbackClient& operator=(LoopbackClient&&) = delete;
  ~LoopbackClient();

  bool send(std::string_view message);
  // The next answer: the relay writes flat JSON objects without terminator,
  // so one ends at its first closing brace. Absent after `limit` or at the
  // end of the stream.
  std::optional<std::string> nextAnswer(std::chrono::milliseconds limit);
  // True once the relay has closed the connection (end of stream or reset),
  // false if it is still open after `limit`.
  bool waitForEnd(std::chrono::milliseconds limit);

 private:
  explicit LoopbackClient(int fd) : fd_(fd) {}
  // Reads what arrives within the time left; false at end of stream or time-out.
  bool readMore(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  std::string received_;
  bool ended_ = false;
};

// True when address:port takes a connection from `localAddress` and answers
// a HEARTBEAT within a second: the relay itself serves, not only a socket
// that the system already listens on for it.
bool relayAnswers(const std::string& address, std::uint16_t port, const std::string& localAddress = "127.0.0.1");

// Holds 127.0.0.1:port with a listening socket of the test, so that the
// application finds the port taken.
class PortHolder {
 public:
  explicit PortHolder(std::uint16_t port);
  ~PortHolder();
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool holding() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
