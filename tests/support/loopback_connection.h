#pragma once
// Plain blocking POSIX sockets for load clients and robustness tests. They
// refuse every address outside 127.0.0.0/8, so a load loop can never reach
// beyond this machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace loopback {

// The n-th client address: 127.0.0.2 … 127.0.0.251, then 127.0.1.2 … and on,
// so that up to 62 500 clients each have an address of their own.
inline std::string clientAddress(int n) {
  return "127.0." + std::to_string(n / 250) + "." + std::to_string(2 + n % 250);
}

inline sockaddr_in loopbackAddress(const std::string& text, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) throw std::runtime_error("bad address " + text);
  if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) throw std::runtime_error(text + " is not a loopback address");
  return address;
}

// Lifts the open-file limit to its hard maximum (1000 connections need more
// descriptors than the usual soft limit of 1024 leaves).
inline void raiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// One blocking TCP connection to a loopback port.
class Connection {
 public:
  Connection() = default;
  Connection(const std::string& server, std::uint16_t port, const std::string& local = {}) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!local.empty()) {
      const auto from = loopbackAddress(local, 0);
      if (::bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) fail("bind " + local);
    }
    const auto to = loopbackAddress(server, port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) fail("connect");
  }
  ~Connection() { close(); }
  Connection(Connection&& other) noexcept : fd_(other.fd_), buffer_(std::move(other.buffer_)) { other.fd_ = -1; }
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.fd_;
      buffer_ = std::move(other.buffer_);
      other.fd_ = -1;
    }
    return *this;
  }

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Ends the sending direction only (a half-closed connection).
  void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }
  // Closes with a reset instead of a FIN.
  void abort() {
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
  }
  // Makes a blocked send give up (with an exception) after the limit.
  void setSendTimeout(std::chrono::milliseconds limit) {
    timeval value{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
  }
  // Shrinks the receive buffer, so that unread answers fill it sooner.
  void setReceiveBuffer(int bytes) { setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }

  void sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        fail("send");
      }
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  // The next answer: the relay's answers are flat JSON objects without a
  // terminator, so one ends at its first '}'. Absent when the peer closed the
  // connection or nothing came within the limit.
  std::optional<std::string> readAnswer(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (const auto end = buffer_.find('}'); end != std::string::npos) {
        std::string answer = buffer_.substr(0, end + 1);
        buffer_.erase(0, end + 1);
        return answer;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() < 0) return std::nullopt;
      pollfd waiting{fd_, POLLIN, 0};
      const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()) + 1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char chunk[4096];
      const auto got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // True when the peer has closed or reset the connection within the limit
  // (answers that arrive first are skipped).
  bool waitForClose(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() < 0) return false;
      pollfd waiting{fd_, POLLIN, 0};
      if (::poll(&waiting, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char chunk[4096];
      const auto got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return true;
    }
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    const std::string reason = what + ": " + std::strerror(errno);
    close();
    throw std::runtime_error(reason);
  }

  int fd_ = -1;
  std::string buffer_;
};

}  // namespace loopback
