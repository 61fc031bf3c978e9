/*
 * Opens one TCP connection from a chosen local address and runs short request and answer turns
 * over it. The constructor does all the connecting and leaves the outcome in socket_ and error_.
 * Exchange sends, then alternates WaitReadable with recv; ClosedByPeer repeats the same pair until
 * the stream ends. Both fix one deadline up front, so partial reads share a single limit.
 */
#include "relay_connection.h"

#include <ws2tcpip.h>

#include <algorithm>

void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

RelayConnection::RelayConnection(const std::string& address, const std::string& local_address) {
  StartWinsock();
  // Zeroed, so local keeps port 0 and bind picks a free port.
  sockaddr_in target{}, local{};
  target.sin_family = local.sin_family = AF_INET;
  target.sin_port = htons(22222);
  if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 ||
      inet_pton(AF_INET, local_address.c_str(), &local.sin_addr) != 1) {
    error_ = WSAEINVAL;
    return;
  }
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) {
    error_ = WSAGetLastError();
    return;
  }
  // On loopback a connect is answered at once: accepted or refused.
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      connect(socket_, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    // Read before closesocket, which can replace the last error.
    error_ = WSAGetLastError();
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
}

RelayConnection::~RelayConnection() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

bool RelayConnection::WaitReadable(std::chrono::steady_clock::time_point deadline) {
  // A deadline already passed still looks once, without waiting.
  const auto left =
      std::max(std::chrono::microseconds(0),
               std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now()));
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_, &readable);
  // Split for timeval: 1,500,000 µs left becomes 1 s and 500,000 µs.
  timeval timeout{static_cast<long>(left.count() / 1'000'000), static_cast<long>(left.count() % 1'000'000)};
  // Winsock ignores the first argument. A timeout gives 0 and a failure a negative value, so both
  // return false; a closed connection counts as readable.
  return select(0, &readable, nullptr, nullptr, &timeout) > 0;
}

bool RelayConnection::Send(const std::string& message) {
  if (!connected()) return false;
  return send(socket_, message.data(), static_cast<int>(message.size()), 0) == static_cast<int>(message.size());
}

std::string RelayConnection::Exchange(const std::string& message, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (!Send(message)) return {};
  std::string answer;
  // The first closing brace ends the loop, so a nested object would end it early. Bytes behind the
  // brace in the same read are returned too.
  while (answer.find('}') == std::string::npos) {
    if (!WaitReadable(deadline)) return {};
    char buffer[512];
    const int count = recv(socket_, buffer, sizeof buffer, 0);
    if (count <= 0) return {};
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  return answer;
}

bool RelayConnection::ClosedByPeer(std::chrono::milliseconds limit) {
  // A connection that never opened counts as closed.
  if (!connected()) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (!WaitReadable(deadline)) return false;
    char buffer[512];
    // Answers still on their way are read past; the end or a reset is what counts.
    if (recv(socket_, buffer, sizeof buffer, 0) <= 0) return true;
  }
}
