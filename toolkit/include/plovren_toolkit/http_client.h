#pragma once
// The HTTP client facility: options with time-outs, a base address and
// default headers, a chain of interceptors, and a real transport (WinHTTP on
// Windows, libcurl elsewhere).
//
// A request runs its blocking transport on a worker thread and completes on
// the loop it was started from, so the UI loop keeps running meanwhile. The
// request takes a copy of the options and the interceptor list when it starts;
// changing or destroying the client afterwards does not affect it.
//
// Loopback addresses are always reached directly, never through a proxy.

#include <memory>
#include <string>
#include <vector>

#include "plovren/task.h"
#include "plovren_toolkit/http_error.h"
#include "plovren_toolkit/http_interceptor.h"
#include "plovren_toolkit/http_options.h"
#include "plovren_toolkit/http_request.h"
#include "plovren_toolkit/http_response.h"

namespace plovren {

class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});

  const HttpOptions& options() const { return options_; }
  HttpOptions& options() { return options_; }
  void set_options(HttpOptions options) { options_ = std::move(options); }

  std::vector<std::shared_ptr<HttpInterceptor>>& interceptors() { return interceptors_; }
  const std::vector<std::shared_ptr<HttpInterceptor>>& interceptors() const { return interceptors_; }

  // Sends the request and completes with the response, whatever its status;
  // fails with HttpError when no response arrives. Call on a loop thread.
  Task<HttpResponse> send(HttpRequest request);
  Task<HttpResponse> get(std::string url);
  Task<HttpResponse> post(std::string url, std::string body, std::string content_type = "application/json");

  // The request as it would be sent: address resolved against the base
  // address, default headers under the request's own, time-outs filled in.
  HttpRequest prepare(HttpRequest request) const;

 private:
  HttpOptions options_;
  std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
};

}  // namespace plovren
