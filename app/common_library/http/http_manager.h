#pragma once
// HttpManager: owns the application's one HTTP client with its time-outs,
// default headers and log interceptor. The start screen calls init() once,
// after SpUtil::init(), because two default headers come from preferences.
// Nothing in the application sends a request through it.

#include <chrono>
#include <memory>
#include <string>

#include "plovren_toolkit/http_client.h"

class HttpManager {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{30000};
  static constexpr std::chrono::milliseconds kReceiveTimeout{30000};

  // The shared instance, created on first use and never released.
  static HttpManager& instance();

  HttpManager(const HttpManager&) = delete;
  HttpManager& operator=(const HttpManager&) = delete;

  // Builds a new client and replaces the old one: time-outs, the log
  // interceptor, then the headers "access-token", "deviceplatform" and
  // "shop-id" from the preferences. A preference of the wrong type throws
  // plovren::PreferenceTypeError at its step; the steps before it stay done.
  void init();

  // The stored access token, or the empty text.
  std::string getCookies() const;
  // Puts getCookies() under "access-token" in the client's default headers.
  void setCookies();

  // The configured client; null before init().
  const std::shared_ptr<plovren::HttpClient>& client() const { return client_; }

 private:
  HttpManager() = default;  // only instance() makes one

  std::shared_ptr<plovren::HttpClient> client_;
};
