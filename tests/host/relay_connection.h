#pragma once
// A client of the relay's port for tests of the packaged program: one TCP
// connection to address:22222 over Winsock, one message per write, and
// every wait bounded by a deadline (select), never by a pause.

#include <winsock2.h>

#include <chrono>
#include <string>

class RelayConnection {
 public:
  // Connects at once from `local_address`; connected() tells whether it
  // worked, error() why not. The relay keeps one connection per remote
  // address and drops the older one, so clients that must stay connected
  // side by side use different loopback addresses (127.0.0.2, …).
  RelayConnection(const std::string& address, const std::string& local_address);
  ~RelayConnection();
  RelayConnection(const RelayConnection&) = delete;
  RelayConnection& operator=(const RelayConnection&) = delete;

  bool connected() const { return socket_ != INVALID_SOCKET; }
  // The Winsock error of the failed connect (WSAECONNREFUSED …), 0 when connected.
  int error() const { return error_; }

  // Sends `message` and returns the answer (up to its closing brace); empty
  // when the connection failed, was closed, or `limit` passed first.
  std::string Exchange(const std::string& message, std::chrono::milliseconds limit);
  // Sends without waiting for an answer; false when the send failed.
  bool Send(const std::string& message);
  // True when the other side closes (or resets) the connection within `limit`.
  bool ClosedByPeer(std::chrono::milliseconds limit);

 private:
  // Waits until the socket is readable or the deadline; false on the deadline.
  bool WaitReadable(std::chrono::steady_clock::time_point deadline);

  SOCKET socket_ = INVALID_SOCKET;
  int error_ = 0;
};

// Starts Winsock for the life of the test program.
void StartWinsock();
