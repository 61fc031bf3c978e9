/*
 * Turns the calls of HttpClient into exchanges over the platform transport. Each call ends in
 * send, which completes the request from the client's options and hands it to a coroutine together
 * with a copy of the interceptor list. The coroutine lets the interceptors see the request,
 * performs the blocking exchange through run_blocking, and then shows them either the response or
 * the error.
 */
#include "plovren_toolkit/http_client.h"

#include <exception>
#include <utility>

#include "http_transport.h"
#include "plovren_toolkit/blocking_call.h"

namespace plovren {

namespace {

bool has_scheme(std::string_view url) {
  auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (char c : url.substr(0, colon)) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Joins with exactly one slash: "b/" and "/x", "b" and "x", and "b/" and "x" all give "b/x". An
// empty address means the base itself.
std::string resolve(const std::string& base, const std::string& url) {
  if (base.empty() || has_scheme(url)) return url;
  if (url.empty()) return base;
  bool base_slash = base.back() == '/';
  bool url_slash = url.front() == '/';
  if (base_slash && url_slash) return base + url.substr(1);
  if (!base_slash && !url_slash) return base + "/" + url;
  return base + url;
}

// Takes everything by value: the client may change or go away while the
// request is on the network.
Task<HttpResponse> exchange(HttpRequest request, std::vector<std::shared_ptr<HttpInterceptor>> interceptors) {
  // This runs outside the try below, so an exception from on_request reaches the caller without
  // on_error being called.
  for (auto& interceptor : interceptors) interceptor->on_request(request);
  HttpResponse response;
  std::exception_ptr failure;
  try {
    co_await run_blocking([&] { response = http_transport::perform(request); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Only an HttpError is shown to the interceptors; other exceptions pass through unchanged. It
    // is caught by reference, so the request filled in here stays on the error that is thrown on.
    try {
      std::rethrow_exception(failure);
    } catch (HttpError& error) {
      if (error.request().url.empty()) error.set_request(request);
      for (auto& interceptor : interceptors) interceptor->on_error(error);
      throw;
    }
  }
  // Moved only now, because the transport and the error path still needed it; on_response then
  // finds it in the response.
  response.request = std::move(request);
  for (auto& interceptor : interceptors) interceptor->on_response(response);
  co_return response;
}

}  // namespace

const char* http_error_kind_name(HttpError::Kind kind) {
  switch (kind) {
    case HttpError::Kind::connect_timeout:
      return "connect_timeout";
    case HttpError::Kind::send_timeout:
      return "send_timeout";
    case HttpError::Kind::receive_timeout:
      return "receive_timeout";
    case HttpError::Kind::connection:
      return "connection";
    case HttpError::Kind::bad_request:
      return "bad_request";
    case HttpError::Kind::other:
      return "other";
  }
  return "?";
}

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) {}

// The request's own values win over the client's. A header set without a value replaces the
// default of that name and is then skipped by the transport, which is how one request drops a
// default header.
HttpRequest HttpClient::prepare(HttpRequest request) const {
  request.url = resolve(options_.base_url, request.url);
  HttpHeaders merged = options_.headers;
  for (const auto& entry : request.headers.entries()) merged.set(entry.name, entry.value);
  request.headers = std::move(merged);
  if (!request.connect_timeout) request.connect_timeout = options_.connect_timeout;
  if (!request.receive_timeout) request.receive_timeout = options_.receive_timeout;
  if (!request.send_timeout) request.send_timeout = options_.send_timeout;
  return request;
}

// The request is completed and the interceptors are copied before the task is returned, so later
// changes to the client do not affect it.
Task<HttpResponse> HttpClient::send(HttpRequest request) {
  return exchange(prepare(std::move(request)), interceptors_);
}

Task<HttpResponse> HttpClient::get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return send(std::move(request));
}

Task<HttpResponse> HttpClient::post(std::string url, std::string body, std::string content_type) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  // Being the request's own header, this overrides a Content-Type among the client's defaults.
  request.headers.set("Content-Type", std::move(content_type));
  return send(std::move(request));
}

}  // namespace plovren
