/*
 * Runs one HTTP exchange with WinHTTP's synchronous calls and blocks until the whole response is
 * read. The address is split first, then session, connection and request handles are opened in
 * that order, each depending on the one before. Head, body and answer follow in fixed sequence. A
 * failing step goes through fail, which turns WinHTTP's last error into an HttpError whose
 * time-out kind depends on the step.
 */
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "http_transport.h"

namespace plovren::http_transport {

namespace {

// Owns one WinHTTP handle and accepts null, so the result of an open call can be wrapped first and
// tested afterwards. Copying is ruled out because two owners would close the same handle twice.
// Locals are destroyed in reverse order, so the request closes before its connection and the
// connection before the session.
struct Handle {
  HINTERNET value = nullptr;
  explicit Handle(HINTERNET h) : value(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (value) WinHttpCloseHandle(value);
  }
  explicit operator bool() const { return value != nullptr; }
};

// The first call only measures and the second converts. Empty text returns early because Windows
// treats a length of 0 as an error. As the length is passed explicitly, no terminator is counted.
std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

bool is_loopback_host(std::wstring_view host) {
  // An IPv6 address stands in brackets in a URL, so "[::1]" is compared as "::1".
  if (host.size() >= 2 && host.front() == L'[' && host.back() == L']') host = host.substr(1, host.size() - 2);
  return host == L"localhost" || host == L"::1" || host.rfind(L"127.", 0) == 0;
}

// WinHTTP takes 0 as "wait forever"; a set limit is at least 1 ms.
int timeout_ms(const std::optional<std::chrono::milliseconds>& limit) {
  // An unset limit gives 0, a limit of 0 ms gives 1, and 250 ms stays 250.
  if (!limit) return 0;
  return static_cast<int>(std::max<long long>(1, limit->count()));
}

std::string trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Wine's WinHTTP reports an expired time-out as the socket error
// WSAETIMEDOUT instead of ERROR_WINHTTP_TIMEOUT.
constexpr DWORD kSocketTimedOut = 10060;

// WinHTTP's time-out codes do not tell which phase expired, so the caller passes the kind that
// fits its step.
HttpError::Kind kind_of(DWORD code, HttpError::Kind on_timeout) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
    case kSocketTimedOut:
    case ERROR_TIMEOUT:
      return on_timeout;
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
    case ERROR_WINHTTP_SECURE_FAILURE:
      return HttpError::Kind::connection;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return HttpError::Kind::bad_request;
    default:
      return HttpError::Kind::other;
  }
}

// Call this directly after the failing function. The error code is read first, since another
// Windows call, even one made while building the message, may overwrite it.
[[noreturn]] void fail(const char* step, HttpError::Kind on_timeout, const HttpRequest& request) {
  DWORD code = GetLastError();
  throw HttpError(kind_of(code, on_timeout),
                  std::string(step) + " failed with WinHTTP error " + std::to_string(code) + " (" + request.method +
                      " " + request.url + ")",
                  request);
}

// Asks for the size first; that call is expected to fail with ERROR_INSUFFICIENT_BUFFER, and
// another error means there is no such text. Sizes are in bytes and the first includes the
// terminator: for "OK" it is 6, giving 3 characters, while the second call reports 4, and the text
// is cut to 2.
std::wstring query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

void read_head(HINTERNET handle, HttpResponse& response) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  response.status = static_cast<int>(status);
  response.reason = trim(narrow(query_text(handle, WINHTTP_QUERY_STATUS_TEXT)));
  // The raw block starts with the status line; every further line is a header.
  std::string raw = narrow(query_text(handle, WINHTTP_QUERY_RAW_HEADERS_CRLF));
  // Starting at the first line break skips the status line. Each round steps over the break and
  // takes the text up to the next one; the final break ends the loop, as does a last line without
  // a break.
  std::size_t start = raw.find("\r\n");
  while (start != std::string::npos && start + 2 < raw.size()) {
    start += 2;
    std::size_t end = raw.find("\r\n", start);
    std::string_view line(raw.data() + start, (end == std::string::npos ? raw.size() : end) - start);
    if (auto colon = line.find(':'); colon != std::string_view::npos) {
      response.headers.add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    start = end;
  }
}

}  // namespace

HttpResponse perform(const HttpRequest& request) {
  std::wstring url = widen(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // A length of -1 asks WinHTTP to return a pointer into url and the length of that part. The
  // parts are not terminated, so they are copied by length below, and url must stay unchanged
  // until then.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    throw HttpError(HttpError::Kind::bad_request, "malformed address (" + request.method + " " + request.url + ")",
                    request);
  }
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // A request line needs a path, so an address of only a host asks for the root.
  if (target.empty()) target = L"/";

  // Loopback traffic never leaves the machine, so it never goes through a proxy.
  Handle session(WinHttpOpen(L"plovren",
                             is_loopback_host(host) ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) fail("WinHttpOpen", HttpError::Kind::other, request);
  // Name resolution counts towards the connect limit. Without a connect limit
  // WinHTTP keeps its own default (60 s).
  int connect = request.connect_timeout ? timeout_ms(request.connect_timeout) : 60000;
  int receive = timeout_ms(request.receive_timeout);
  // The four limits are for name resolution, connecting, sending and receiving, in that order.
  if (!WinHttpSetTimeouts(session.value, connect, connect, timeout_ms(request.send_timeout), receive)) {
    fail("WinHttpSetTimeouts", HttpError::Kind::other, request);
  }
  Handle connection(WinHttpConnect(session.value, host.c_str(), parts.nPort, 0));
  if (!connection) fail("WinHttpConnect", HttpError::Kind::connect_timeout, request);

  std::wstring method = widen(request.method);
  Handle handle(WinHttpOpenRequest(connection.value, method.c_str(), target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES,
                                   parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!handle) fail("WinHttpOpenRequest", HttpError::Kind::other, request);
  // The wait for the response head is a separate limit in WinHTTP (90 s by default).
  DWORD head_limit = static_cast<DWORD>(receive);
  WinHttpSetOption(handle.value, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head_limit, sizeof(head_limit));

  std::wstring headers;
  for (const auto& entry : request.headers.entries()) {
    if (!entry.value) continue;
    headers += widen(entry.name) + L": " + widen(*entry.value) + L"\r\n";
  }
  auto body_size = static_cast<DWORD>(request.body.size());
  // WinHttpConnect above does not contact the server yet; the connection is made here, which is
  // why a time-out in this step counts as a connect time-out. The call announces the full body
  // length but sends no body bytes. The length of -1 tells WinHTTP that the header text is
  // null-terminated.
  if (!WinHttpSendRequest(handle.value, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          headers.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, body_size, 0)) {
    fail("WinHttpSendRequest", HttpError::Kind::connect_timeout, request);
  }
  // One call may accept fewer bytes than offered, so the offset advances by what was written.
  std::size_t sent = 0;
  while (sent < request.body.size()) {
    DWORD written = 0;
    if (!WinHttpWriteData(handle.value, request.body.data() + sent, static_cast<DWORD>(request.body.size() - sent),
                          &written)) {
      fail("WinHttpWriteData", HttpError::Kind::send_timeout, request);
    }
    sent += written;
  }
  // Must come after the last body byte and before the head or body is read.
  if (!WinHttpReceiveResponse(handle.value, nullptr)) {
    fail("WinHttpReceiveResponse", HttpError::Kind::receive_timeout, request);
  }

  HttpResponse response;
  read_head(handle.value, response);
  // Grows the body by what is available, reads into the new space, then cuts it to what arrived.
  // With 100 bytes held, 50 available and 30 read, the size goes from 100 to 150 to 130. Nothing
  // available, or an empty read, marks the end.
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(handle.value, &available)) {
      fail("WinHttpQueryDataAvailable", HttpError::Kind::receive_timeout, request);
    }
    if (available == 0) break;
    std::size_t at = response.body.size();
    response.body.resize(at + available);
    DWORD got = 0;
    if (!WinHttpReadData(handle.value, response.body.data() + at, available, &got)) {
      fail("WinHttpReadData", HttpError::Kind::receive_timeout, request);
    }
    response.body.resize(at + got);
    if (got == 0) break;
  }
  return response;
}

}  // namespace plovren::http_transport
