#pragma once
// Hooks around every request of an HttpClient, called on the client's loop
// thread in the order the interceptors were added. A hook may change what it
// is given; an exception thrown by a hook ends the request with it.

#include "plovren_toolkit/http_error.h"
#include "plovren_toolkit/http_request.h"
#include "plovren_toolkit/http_response.h"

namespace plovren {

class HttpInterceptor {
 public:
  virtual ~HttpInterceptor() = default;
  // Before the request is sent, with the defaults merged in.
  virtual void on_request(HttpRequest& request) { (void)request; }
  // After a response arrived, before the caller gets it.
  virtual void on_response(HttpResponse& response) { (void)response; }
  // After the request failed, before the caller gets the error.
  virtual void on_error(const HttpError& error) { (void)error; }
};

}  // namespace plovren
