/*
 * Composes multi-line diagnostic texts from requests, responses and errors and hands them to MLog
 * from the interceptor hooks. The request and response texts share describeHeaders, which puts
 * each header on its own line and asks is_credential whether a value has to be masked. Bodies
 * appear only as byte counts.
 */
#include "common_library/http/tessel_log_interceptor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "common_library/utils/log_util.h"

namespace {

bool is_credential(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kCredentials{"access-token", "authorization", "cookie",
                                                                "set-cookie"};
  // Header names are case-insensitive, so the name is lowered before the look-up: "Set-Cookie"
  // matches "set-cookie". New entries in the list must therefore be lower case.
  std::string lower(name);
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(kCredentials.begin(), kCredentials.end(), lower) != kCredentials.end();
}

std::string describeHeaders(const plovren::HttpHeaders& headers) {
  std::string text;
  for (const auto& entry : headers.entries()) {
    text += "\n  " + entry.name + ": ";
    // An absent value, such as shop-id when no shop is stored, is told apart from an empty one.
    if (!entry.value) {
      text += "(none)";
    } else if (is_credential(entry.name)) {
      // An empty credential is reported as such, so a missing token can be noticed while a present
      // one stays masked.
      text += entry.value->empty() ? "(empty)" : "(hidden)";
    } else {
      text += *entry.value;
    }
  }
  return text;
}

}  // namespace

std::string TesselLogInterceptor::describeRequest(const plovren::HttpRequest& request) {
  return "--> " + request.method + " " + request.url + describeHeaders(request.headers) + "\n  (" +
         std::to_string(request.body.size()) + " bytes of body)";
}

std::string TesselLogInterceptor::describeResponse(const plovren::HttpResponse& response) {
  return "<-- " + std::to_string(response.status) + " " + response.request.method + " " + response.request.url +
         describeHeaders(response.headers) + "\n  (" + std::to_string(response.body.size()) + " bytes of body)";
}

// Gives the error's kind, the request line and the message; headers and bodies are left out.
std::string TesselLogInterceptor::describeError(const plovren::HttpError& error) {
  return "<-- " + std::string(plovren::http_error_kind_name(error.kind())) + " " + error.request().method + " " +
         error.request().url + ": " + error.what();
}

// Texts are only composed when diagnostics are on: they would be thrown away.
void TesselLogInterceptor::on_request(plovren::HttpRequest& request) {
  if (MLog::debug) MLog::d(describeRequest(request));
}

void TesselLogInterceptor::on_response(plovren::HttpResponse& response) {
  if (MLog::debug) MLog::d(describeResponse(response));
}

void TesselLogInterceptor::on_error(const plovren::HttpError& error) {
  if (MLog::debug) MLog::e("HTTP request failed", describeError(error));
}
