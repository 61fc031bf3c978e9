#pragma once
// A request that got no response.

#include <stdexcept>
#include <string>

#include "plovren_toolkit/http_request.h"

namespace plovren {

class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    connect_timeout,  // no connection within the connect time-out
    send_timeout,     // the body did not go out within the send time-out
    receive_timeout,  // the response stalled longer than the receive time-out
    connection,       // refused, reset, unknown host and the like
    bad_request,      // the request itself is unusable (malformed address, …)
    other,
  };

  HttpError(Kind kind, const std::string& message, HttpRequest request = {})
      : std::runtime_error(message), kind_(kind), request_(std::move(request)) {}

  Kind kind() const { return kind_; }
  bool is_timeout() const {
    return kind_ == Kind::connect_timeout || kind_ == Kind::send_timeout || kind_ == Kind::receive_timeout;
  }
  const HttpRequest& request() const { return request_; }
  void set_request(HttpRequest request) { request_ = std::move(request); }

 private:
  Kind kind_;
  HttpRequest request_;
};

// "connect_timeout", "receive_timeout", …
const char* http_error_kind_name(HttpError::Kind kind);

}  // namespace plovren
