#pragma once
// TesselLogInterceptor: traces every request, response and failure of the
// HTTP client through MLog, so they show only when diagnostics are on (they
// never are in this application). Credential headers, the access token among
// them, are masked in every text it composes.

#include <string>

#include "plovren_toolkit/http_interceptor.h"

class TesselLogInterceptor : public plovren::HttpInterceptor {
 public:
  void on_request(plovren::HttpRequest& request) override;
  void on_response(plovren::HttpResponse& response) override;
  void on_error(const plovren::HttpError& error) override;

  // The diagnostic texts, without credentials.
  static std::string describeRequest(const plovren::HttpRequest& request);
  static std::string describeResponse(const plovren::HttpResponse& response);
  static std::string describeError(const plovren::HttpError& error);
};
