#pragma once
// The settings an HttpClient applies to every request it sends.

#include <chrono>
#include <optional>
#include <string>

#include "plovren_toolkit/http_headers.h"

namespace plovren {

struct HttpOptions {
  // Longest wait for the connection to be established. Absent: the
  // transport's own limit.
  std::optional<std::chrono::milliseconds> connect_timeout;
  // Longest wait for the next bytes of the response, from the moment the
  // request has been sent; it starts again with every chunk that arrives, so
  // a slow but steady download is not cut off. Absent: no limit.
  std::optional<std::chrono::milliseconds> receive_timeout;
  // Longest wait for progress while the request body is being sent.
  // Absent: no limit.
  std::optional<std::chrono::milliseconds> send_timeout;
  // Prefixed to request addresses that have no scheme of their own; may be empty.
  std::string base_url;
  // Sent with every request, under the request's own headers.
  HttpHeaders headers;
};

}  // namespace plovren
