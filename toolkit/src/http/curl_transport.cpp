/*
 * Runs one HTTP exchange with libcurl and blocks the calling thread until the response is complete
 * or an HttpError is thrown. An easy handle holds the request and a multi handle drives it, so
 * that the loop in perform gets control back between steps and can check the send and receive
 * limits itself. The callbacks collect the answer and move the shared Exchange from connecting to
 * sending to receiving, and the loop reads that phase to pick a limit. The callbacks run inside
 * curl_multi_perform on the same thread, so Exchange needs no lock.
 */
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http_transport.h"

namespace plovren::http_transport {

namespace {

using Clock = std::chrono::steady_clock;

void global_init() {
  // curl_global_init is not thread-safe and requests start on worker threads.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr own libcurl's handles, so a throw halfway through perform still
// releases them.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Progress of one exchange, updated by libcurl's callbacks. libcurl's own
// time-outs are whole-transfer or per-second; ours follow the phases at
// millisecond precision, so the transfer loop below checks them itself.
struct Exchange {
  const HttpRequest* request = nullptr;
  HttpResponse* response = nullptr;
  // Offset of the next body byte to hand over; it grows from 0 to body.size().
  std::size_t body_sent = 0;
  bool connected = false;     // the connection is up and the request goes out
  bool request_sent = false;  // the whole body is handed over; now we wait for the answer
  Clock::time_point last_progress = Clock::now();
};

// libcurl calls this once the connection is up and before the request goes out, which ends the
// connect phase. With an empty GET, on_read never runs, so the phase must go straight to waiting
// here; otherwise the silence before the first header would count against the send limit.
int on_prereq(void* user, char*, char*, int, int) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->connected = true;
  exchange->request_sent = exchange->request->body.empty();
  exchange->last_progress = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Hands libcurl the next piece of the body. With a 10-byte body and a 4-byte buffer, three calls
// return 4, 4 and 2, and the third sets request_sent, which switches the loop to the receive
// limit. A return of 0 tells libcurl that the body has ended.
std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string& body = exchange->request->body;
  std::size_t n = std::min(size * count, body.size() - exchange->body_sent);
  std::copy_n(body.data() + exchange->body_sent, n, buffer);
  exchange->body_sent += n;
  exchange->last_progress = Clock::now();
  if (exchange->body_sent == body.size()) exchange->request_sent = true;
  return n;
}

// Also strips the line break that libcurl leaves at the end of a header line. Text of nothing but
// blanks gives an empty string.
std::string trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Receives one header line per call. A line from the server means that it is answering, so the
// receive limit applies from here even if part of the body is still unsent. "HTTP/1.1 404 Not
// Found" gives status 404 and reason "Not Found"; a status line without a second space leaves the
// reason empty.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->last_progress = Clock::now();
  exchange->request_sent = true;
  std::string_view line(data, size * count);
  HttpResponse& response = *exchange->response;
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line (after "100 Continue" or a redirect) starts afresh.
    response.headers = HttpHeaders();
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      auto rest = line.substr(space + 1);
      auto reason_at = rest.find(' ');
      response.status = std::atoi(std::string(rest.substr(0, reason_at)).c_str());
      response.reason = reason_at == std::string_view::npos ? std::string() : trim(rest.substr(reason_at + 1));
    }
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    // Only the first colon separates name and value, so a value may contain colons. The blank line
    // that ends the head has none and is skipped.
    response.headers.add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  // libcurl aborts the transfer if a callback reports fewer bytes than it was given.
  return size * count;
}

// The body arrives in pieces. Each piece restarts the clock, so the receive limit bounds the
// silence between pieces and not the length of the whole download.
std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->last_progress = Clock::now();
  exchange->request_sent = true;
  exchange->response->body.append(data, size * count);
  return size * count;
}

// Only builds the error; the caller throws it. Method and address are appended to the message, and
// the request travels with the error.
HttpError failure(HttpError::Kind kind, const std::string& message, const HttpRequest& request) {
  return HttpError(kind, message + " (" + request.method + " " + request.url + ")", request);
}

}  // namespace

// An answer such as 404 or 500 is returned like any other response; only a failed exchange throws.
// The request is used by reference and must stay unchanged until the call returns.
HttpResponse perform(const HttpRequest& request) {
  global_init();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) throw failure(HttpError::Kind::other, "cannot start an HTTP transfer", request);

  HttpResponse response;
  Exchange exchange;
  exchange.request = &request;
  exchange.response = &response;

  // Zeroed so that an empty text can later be told from a message libcurl wrote.
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_text);
  // Keeps libcurl from using signals, which act on the whole process and do not suit worker
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
    throw failure(HttpError::Kind::bad_request, "malformed address", request);
  }
  // Limits both the address and the redirects to HTTP, so neither can lead to another scheme such
  // as file. An eleventh redirect ends the transfer with an error of kind other.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Loopback traffic never leaves the machine, so it never goes through a proxy.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
  if (request.connect_timeout) {
    // 0 would mean libcurl's default; the shortest real limit is 1 ms.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     std::max<long>(1, static_cast<long>(request.connect_timeout->count())));
  }

  if (request.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    // A HEAD answer announces a length but carries no body; without this option libcurl would wait
    // for one.
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // POST, PUT and PATCH come here even with an empty body, so that a length of 0 is announced. A
  // body given with another method is sent as well.
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_READFUNCTION, on_read);
    curl_easy_setopt(e, CURLOPT_READDATA, &exchange);
    // CURLOPT_UPLOAD makes a PUT; keep the method that was asked for.
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  std::unique_ptr<curl_slist, ListDeleter> header_list;
  auto append = [&](const std::string& line) {
    // On failure libcurl returns null and leaves the old list intact, so ownership is given up
    // only after success. The returned head is usually the same pointer, and a reset without the
    // release would free the list just extended.
    curl_slist* grown = curl_slist_append(header_list.get(), line.c_str());
    if (!grown) throw failure(HttpError::Kind::other, "out of memory", request);
    (void)header_list.release();
    header_list.reset(grown);
  };
  for (const auto& entry : request.headers.entries()) {
    // An entry without a value marks a header that is not to be sent.
    if (!entry.value) continue;
    // "Name:" would remove a header in libcurl; "Name;" sends it empty.
    append(entry.value->empty() ? entry.name + ";" : entry.name + ": " + *entry.value);
  }
  // libcurl would otherwise wait a second for "100 Continue" before a body.
  append("Expect:");
  // libcurl does not copy the list, so header_list has to live until the transfer is over.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, header_list.get());

  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, on_prereq);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);

  curl_multi_add_handle(multi.get(), e);
  // Declared last so that it is destroyed first: the easy handle leaves the multi handle before
  // either is cleaned up and before the header list is freed, also when the loop throws.
  struct Detach {
    CURLM* multi;
    CURL* easy;
    ~Detach() { curl_multi_remove_handle(multi, easy); }
  } detach{multi.get(), e};

  // Each round does the work possible without blocking, checks the limit of the current phase,
  // then sleeps until there is socket activity or a time-out.
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      throw failure(HttpError::Kind::other, "HTTP transfer failed", request);
    }
    if (running == 0) break;

    // The phase decides which of our limits applies, counted from the last progress.
    std::optional<std::chrono::milliseconds> limit;
    // While connecting, no limit is set here, because CURLOPT_CONNECTTIMEOUT_MS covers that phase.
    HttpError::Kind kind = HttpError::Kind::other;
    if (exchange.request_sent) {
      limit = request.receive_timeout;
      kind = HttpError::Kind::receive_timeout;
    } else if (exchange.connected) {
      limit = request.send_timeout;
      kind = HttpError::Kind::send_timeout;
    }
    auto wait = std::chrono::milliseconds(1000);
    if (limit) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(exchange.last_progress + *limit - Clock::now());
      if (left <= std::chrono::milliseconds(0)) {
        throw failure(kind, "no progress within " + std::to_string(limit->count()) + " ms", request);
      }
      // The cast above cuts off fractions, so one millisecond is added to wake after the limit and
      // not just before it. With a limit of 5000 ms and the last progress 4600 ms ago, the wait is
      // 401 ms.
      wait = std::min(wait, left + std::chrono::milliseconds(1));
    }
    long suggested = -1;
    // libcurl's own timers may need attention earlier; -1 means it has none pending.
    curl_multi_timeout(multi.get(), &suggested);
    if (suggested >= 0) wait = std::min(wait, std::chrono::milliseconds(suggested));
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }

  // No running transfer means finished, not successful; the outcome comes from the completion
  // message.
  CURLcode result = CURLE_OK;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  if (result != CURLE_OK) {
    std::string text = error_text[0] ? error_text : curl_easy_strerror(result);
    switch (result) {
      // The connect limit is the one time-out given to libcurl, so expiry before on_prereq has run
      // is a connect time-out. Send and receive limits are thrown by the loop and do not pass
      // here.
      case CURLE_OPERATION_TIMEDOUT:
        throw failure(exchange.connected ? HttpError::Kind::other : HttpError::Kind::connect_timeout, text, request);
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
      case CURLE_COULDNT_CONNECT:
      case CURLE_SEND_ERROR:
      case CURLE_RECV_ERROR:
      case CURLE_GOT_NOTHING:
      case CURLE_SSL_CONNECT_ERROR:
        throw failure(HttpError::Kind::connection, text, request);
      case CURLE_URL_MALFORMAT:
      case CURLE_UNSUPPORTED_PROTOCOL:
        throw failure(HttpError::Kind::bad_request, text, request);
      default:
        throw failure(HttpError::Kind::other, text, request);
    }
  }
  return response;
}

}  // namespace plovren::http_transport
