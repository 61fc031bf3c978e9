/*
 * Serves HTTP on the caller's event loop: each connection gathers its chunks in a buffer of its
 * own until a head and its full body are there, then the request is recorded and handed to the
 * responder. start() must have completed before url() is called, since the port is known only
 * then. The callbacks hold a pointer to the server, so it has to stay in place while they can run.
 */
#include "loopback_http_server.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  // Blank text must leave here: substr with npos as its start would throw.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Parses a complete request head; false while it is incomplete.
bool parse_head(const std::string& buffer, ReceivedRequest& request, std::size_t& head_size) {
  auto end = buffer.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  head_size = end + 4;
  std::size_t line_end = buffer.find("\r\n");
  std::string_view line(buffer.data(), line_end);
  auto first_space = line.find(' ');
  auto second_space = line.find(' ', first_space + 1);
  request.method = std::string(line.substr(0, first_space));
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4:
  // "/a".
  request.target = std::string(line.substr(first_space + 1, second_space - first_space - 1));
  std::size_t at = line_end + 2;
  while (at < end) {
    std::size_t next = buffer.find("\r\n", at);
    std::string_view header(buffer.data() + at, next - at);
    auto colon = header.find(':');
    if (colon != std::string_view::npos) {
      // Splitting at the first colon keeps later ones in the value, as in a host with a port. A
      // repeated header overwrites the earlier value.
      request.headers[lower(std::string(header.substr(0, colon)))] = trim(header.substr(colon + 1));
    }
    at = next + 2;
  }
  return true;
}

}  // namespace

LoopbackHttpServer::Responder LoopbackHttpServer::answer(std::string body) {
  return [body](const std::shared_ptr<plovren::Socket>& connection, const ReceivedRequest&) {
    connection->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Test: yes\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  };
}

LoopbackHttpServer::Responder LoopbackHttpServer::silent() {
  return [](const std::shared_ptr<plovren::Socket>&, const ReceivedRequest&) {};
}

plovren::Task<void> LoopbackHttpServer::start() {
  listener_ = co_await plovren::ServerSocket::bind("127.0.0.1", 0);
  listener_->listen([this](std::shared_ptr<plovren::Socket> connection) { serve(connection); });
}

void LoopbackHttpServer::serve(const std::shared_ptr<plovren::Socket>& connection) {
  connections_.push_back(connection);
  auto buffer = std::make_shared<std::string>();
  // A shared pointer captured in the socket's own callback could keep the socket alive through
  // itself; connections_ holds the owning one until stop().
  std::weak_ptr<plovren::Socket> weak = connection;
  connection->listen([this, buffer, weak](std::span<const std::uint8_t> chunk) {
    buffer->append(chunk.begin(), chunk.end());
    ReceivedRequest request;
    std::size_t head_size = 0;
    if (!parse_head(*buffer, request, head_size)) return;
    auto length_header = request.headers.find("content-length");
    std::size_t length = length_header == request.headers.end() ? 0 : std::stoul(length_header->second);
    // The head is parsed afresh with each chunk until the body is complete; without Content-Length
    // the body counts as empty.
    if (buffer->size() < head_size + length) return;
    request.body = buffer->substr(head_size, length);
    buffer->erase(0, head_size + length);
    // Recorded before the responder runs, so even a request left unanswered shows up in
    // requests().
    requests_.push_back(request);
    if (auto socket = weak.lock()) responder_(socket, request);
  });
}

void LoopbackHttpServer::stop() {
  for (auto& connection : connections_) connection->destroy();
  connections_.clear();
  if (listener_) listener_->close();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(listener_->port()) + path;
}
