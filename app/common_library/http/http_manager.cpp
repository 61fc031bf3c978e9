#include "common_library/http/http_manager.h"

#include <cassert>

#include "common_library/common/global.h"
#include "common_library/http/tessel_log_interceptor.h"

HttpManager& HttpManager::instance() {
  static HttpManager* instance = new HttpManager();
  return *instance;
}

void HttpManager::init() {
  plovren::HttpOptions options;
  options.connect_timeout = kConnectTimeout;
  options.receive_timeout = kReceiveTimeout;
  client_ = std::make_shared<plovren::HttpClient>(std::move(options));
  client_->interceptors().push_back(std::make_shared<TesselLogInterceptor>());
  setCookies();
  // Rebuilt from a copy so that later header changes start from a settled set.
  client_->set_options(plovren::HttpOptions(client_->options()));
  client_->options().headers.set("deviceplatform", "android");
  auto shopId = Global::getShopId();
  client_->options().headers.set("shop-id",
                                 shopId ? std::optional<std::string>(std::to_string(*shopId)) : std::nullopt);
}

std::string HttpManager::getCookies() const {
  // The token is a credential: it is returned, never logged.
  return Global::getAccessToken().value_or(std::string());
}

void HttpManager::setCookies() {
  assert(client_ && "HttpManager::setCookies called before init");
  client_->options().headers.set("access-token", getCookies());
}
