#pragma once
// One HTTP request as the interceptors and the transport see it.

#include <chrono>
#include <optional>
#include <string>

#include "plovren_toolkit/http_headers.h"

namespace plovren {

struct HttpRequest {
  std::string method = "GET";
  // Before sending: absolute, or relative to the client's base address. The
  // client resolves it, so interceptors see the absolute address.
  std::string url;
  // The request's own headers; the client adds its default headers beneath
  // them before the request hooks run.
  HttpHeaders headers;
  std::string body;
  // Unset values are taken from the client's options.
  std::optional<std::chrono::milliseconds> connect_timeout;
  std::optional<std::chrono::milliseconds> receive_timeout;
  std::optional<std::chrono::milliseconds> send_timeout;
};

}  // namespace plovren
