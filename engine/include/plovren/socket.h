#pragma once
// The socket facility: TCP listeners and connections on the current EventLoop.
// All calls and all callbacks happen on the loop thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plovren/task.h"

namespace plovren {

// A socket failure. os_code() is the operating system's error number
// (errno on Linux, the WSA code on Windows: 98 / 10048 for an address in use)
// or 0 when the failure did not come from the OS.
class SocketError : public std::runtime_error {
 public:
  SocketError(const std::string& message, int os_code) : std::runtime_error(message), os_code_(os_code) {}
  int os_code() const { return os_code_; }

 private:
  int os_code_;
};

// The OS error number of "address already in use" on this platform.
int address_in_use_code();

class Socket : public std::enable_shared_from_this<Socket> {
 public:
  using DataHandler = std::function<void(std::span<const std::uint8_t>)>;
  using ErrorHandler = std::function<void(const SocketError&)>;
  using DoneHandler = std::function<void()>;

  // Connects to address:port. A non-empty local_address binds the client side
  // first (tests use it to speak from several 127.0.0.x addresses).
  static Task<std::shared_ptr<Socket>> connect(std::string address, std::uint16_t port, std::string local_address = {});

  virtual ~Socket() = default;

  // The peer's IP address as numeric text (no port).
  virtual const std::string& remote_address() const = 0;
  virtual std::uint16_t remote_port() const = 0;
  virtual std::uint16_t local_port() const = 0;

  // Starts delivering incoming bytes, chunk by chunk as the OS hands them
  // over. on_error gets a read or write failure, on_done the end of the
  // stream; without subscribers those are ignored. Call once.
  virtual void listen(DataHandler on_data, ErrorHandler on_error = {}, DoneHandler on_done = {}) = 0;

  // Sends bytes in order: when nothing is waiting they go to the OS at once,
  // and what it does not take is queued and written in a later turn. Throws
  // SocketError when the socket was destroyed or an earlier write failed.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  void write(std::string_view text) {
    write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  // Closes both directions at once and drops queued data; handlers are
  // released and no callback follows. Safe to call twice.
  virtual void destroy() = 0;
  virtual bool destroyed() const = 0;
  // Bytes queued but not yet handed to the OS.
  virtual std::size_t pending_bytes() const = 0;
  // Fixes the OS's send buffer of this connection at about `bytes` (the OS
  // may round it), instead of letting it grow with the traffic; so a peer
  // that stops reading holds at most that much in the OS. Best effort.
  virtual void set_send_buffer(std::size_t /*bytes*/) {}
};

class ServerSocket : public std::enable_shared_from_this<ServerSocket> {
 public:
  using ConnectionHandler = std::function<void(std::shared_ptr<Socket>)>;

  // Binds a listening socket to an address text and port with the default
  // options (on POSIX the address may be reused after TIME_WAIT, as is usual
  // there; on Windows the port is never shared). Completes in a later loop
  // turn with the listener, or fails with SocketError. Port 0 picks a free port.
  static Task<std::shared_ptr<ServerSocket>> bind(std::string address, std::uint16_t port);

  virtual ~ServerSocket() = default;
  virtual std::uint16_t port() const = 0;
  virtual const std::string& address() const = 0;
  // Starts accepting; every new connection goes to on_connection.
  virtual void listen(ConnectionHandler on_connection) = 0;
  // Stops accepting and closes the listener. Safe to call twice.
  virtual void close() = 0;
  virtual bool closed() const = 0;
};

}  // namespace plovren
