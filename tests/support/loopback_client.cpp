/*
 * Blocking TCP client on plain sockets, and a listener that occupies a port. Received bytes go
 * through readMore into one buffer, from which nextAnswer cuts answers; waitForEnd drives the same
 * reader and watches the end flag it sets. A descriptor of -1 means no socket is owned, and
 * failures come back as absent or false, not as exceptions.
 */
#include "loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

std::optional<LoopbackClient> LoopbackClient::connect(std::uint16_t port, const std::string& localAddress) {
  return connectTo("127.0.0.1", port, localAddress);
}

std::optional<LoopbackClient> LoopbackClient::connectTo(const std::string& peer, std::uint16_t port,
                                                        const std::string& localAddress) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // The port stays 0, so the system picks the source port. inet_pton takes numeric addresses only;
  // a host name ends in the failure branch.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  sockaddr_in address = loopback(port);
  if (inet_pton(AF_INET, peer.c_str(), &address.sin_addr) != 1 ||
      inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr) != 1 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return std::nullopt;
  }
  return LoopbackClient(fd);
}

LoopbackClient::LoopbackClient(LoopbackClient&& other) noexcept
    : fd_(other.fd_), received_(std::move(other.received_)), ended_(other.ended_) {
  // Otherwise the moved-from object's destructor would close the descriptor still in use here.
  other.fd_ = -1;
}

LoopbackClient::~LoopbackClient() {
  if (fd_ >= 0) close(fd_);
}

bool LoopbackClient::send(std::string_view message) {
  while (!message.empty()) {
    // May take only part of the message, hence the loop. MSG_NOSIGNAL makes a closed peer an error
    // return instead of a SIGPIPE that would end the test.
    const ssize_t n = ::send(fd_, message.data(), message.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    message.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool LoopbackClient::readMore(std::chrono::steady_clock::time_point deadline) {
  if (ended_) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The cast drops fractions, so 0.6 ms left counts as timed out. A negative value would make poll
  // wait without limit.
  if (left.count() <= 0) return false;
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
  char buffer[1024];
  const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) {
    // 0: orderly end; below 0: reset, which is how a destroyed socket may end.
    if (n == 0 || errno != EINTR) ended_ = true;
    return false;
  }
  received_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> LoopbackClient::nextAnswer(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The buffer comes before the socket: if {"a":1}{"b":2} arrives in one read, the second answer
    // is served by the next call without reading, even after the stream ended.
    if (const auto end = received_.find('}'); end != std::string::npos) {
      std::string answer = received_.substr(0, end + 1);
      received_.erase(0, end + 1);
      return answer;
    }
    if (!readMore(deadline)) return std::nullopt;
  }
}

bool LoopbackClient::waitForEnd(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ended_) {
    // readMore is false for a time-out and for the end alike; only the flag tells them apart.
    if (!readMore(deadline) && !ended_) return false;
  }
  return true;
}

PortHolder::PortHolder(std::uint16_t port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // Connections the application closed earlier may linger on the port in
  // TIME_WAIT; they must not stop the test from listening. A listener
  // still blocks every other bind on Linux, which is what the test needs.
  const int reuse = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const sockaddr_in address = loopback(port);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 4) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

PortHolder::~PortHolder() {
  if (fd_ >= 0) close(fd_);
}

bool relayAnswers(const std::string& address, std::uint16_t port, const std::string& localAddress) {
  auto client = LoopbackClient::connectTo(address, port, localAddress);
  // An absent answer compares unequal to the string, so a time-out also gives false.
  return client && client->send(R"({"type":"HEARTBEAT","data":null})") &&
         client->nextAnswer(std::chrono::seconds(1)) == R"({"code":0,"data":"OK"})";
}
