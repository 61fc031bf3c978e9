#pragma once
// The answer to an HttpRequest. Every status counts as an answer; only a
// failure to get one is an HttpError.

#include <string>

#include "plovren_toolkit/http_headers.h"
#include "plovren_toolkit/http_request.h"

namespace plovren {

struct HttpResponse {
  int status = 0;
  std::string reason;
  HttpHeaders headers;
  std::string body;
  HttpRequest request;  // as it was sent
};

}  // namespace plovren
