/*
 * Drives the HTTP client against a loopback server on the same event loop, from coroutines that
 * run_until_complete carries to their end. The tests cover address and header merging, the receive
 * timeout, the kinds of failure and the lifetime of a request. RecordingInterceptor turns hook
 * calls into text, so comparing one vector checks both which hooks ran and in what order. The
 * coroutine bodies use EXPECT because the fatal ASSERT macros contain a plain return, which a
 * coroutine does not allow.
 */
#include "plovren_toolkit/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "loopback_http_server.h"
#include "plovren/event_loop.h"
#include "plovren/run_until_complete.h"

using namespace std::chrono_literals;
using plovren::EventLoop;
using plovren::HttpClient;
using plovren::HttpError;
using plovren::HttpOptions;
using plovren::HttpRequest;
using plovren::HttpResponse;
using plovren::Task;

namespace {

// Records what passes through the hooks.
struct RecordingInterceptor : plovren::HttpInterceptor {
  std::vector<std::string> calls;
  void on_request(HttpRequest& request) override {
    calls.push_back("request " + request.method + " " + request.url);
    // Changes the request in place. The first test looks for this header on the server, so the
    // hook has to run before the headers are sent.
    request.headers.set("x-added-by-hook", "1");
  }
  void on_response(HttpResponse& response) override { calls.push_back("response " + std::to_string(response.status)); }
  void on_error(const HttpError& error) override {
    calls.push_back(std::string("error ") + plovren::http_error_kind_name(error.kind()));
  }
};

using Clock = std::chrono::steady_clock;

}  // namespace

TEST(HttpClient, PostsToTheBaseAddressWithMergedHeaders) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    LoopbackHttpServer server(LoopbackHttpServer::answer("pong"));
    co_await server.start();
    HttpOptions options;
    // The base ends in a slash and the request's address starts with one; the join keeps a single
    // slash, giving /api/items?x=1.
    options.base_url = server.url("/api/");
    options.headers.set("deviceplatform", "android");
    options.headers.set("access-token", "");
    options.headers.set("shop-id", std::nullopt);
    options.headers.set("x-overridden", "default");
    HttpClient client(options);
    auto hooks = std::make_shared<RecordingInterceptor>();
    // The client and the test share the interceptor, so its calls can still be read after the
    // response.
    client.interceptors().push_back(hooks);

    HttpRequest request;
    request.method = "POST";
    request.url = "/items?x=1";
    request.body = R"({"barcode":"123"})";
    // Differs from the default header in letter case too, so the merge must match names without
    // regard to case and let the request's value win.
    request.headers.set("X-Overridden", "request");
    auto response = co_await client.send(request);

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "pong");
    EXPECT_EQ(response.headers.get("x-test"), "yes");
    // The response carries the request with its full address, not the relative one passed in.
    EXPECT_EQ(response.request.url, server.url("/api/items?x=1"));
    EXPECT_EQ(server.requests().size(), 1u);
    // Leaves before front() is called on an empty vector, which would be undefined behaviour.
    if (server.requests().empty()) co_return;
    const auto& seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/api/items?x=1");
    EXPECT_EQ(seen.body, R"({"barcode":"123"})");
    EXPECT_EQ(seen.headers.at("deviceplatform"), "android");
    EXPECT_EQ(seen.headers.count("access-token"), 1u) << "an empty value is still sent";
    EXPECT_EQ(seen.headers.at("access-token"), "");
    EXPECT_EQ(seen.headers.count("shop-id"), 0u) << "an entry without value is not sent";
    EXPECT_EQ(seen.headers.at("x-overridden"), "request");
    EXPECT_EQ(seen.headers.at("x-added-by-hook"), "1");
    std::vector<std::string> expected{"request POST " + server.url("/api/items?x=1"), "response 200"};
    EXPECT_EQ(hooks->calls, expected);
  });
}

TEST(HttpClient, ReceiveTimeOutCountsFromTheLastBytes) {
  EventLoop loop;
  // The closure is a temporary that lives until the whole call has ended, so the captured loop
  // reference stays valid across each co_await.
  plovren::run_until_complete(loop, [&loop]() -> Task<void> {
    // Twelve bytes, 100 ms apart: 1.2 s in all, but never a 600 ms pause.
    const std::string body = "abcdefghijkl";
    auto trickle = [&loop, body](const std::shared_ptr<plovren::Socket>& connection, const ReceivedRequest&) {
      // The head goes out at once. Its Content-Length of 12 tells the client where the body ends
      // without the connection being closed.
      connection->write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
      for (std::size_t i = 0; i < body.size(); ++i) {
        // A waiting timer must not keep the connection alive, so it holds a weak pointer and skips
        // a socket that is gone or destroyed by then.
        std::weak_ptr<plovren::Socket> weak = connection;
        // Byte 0 is due after 100 ms and byte 11 after 1200 ms. Each timer owns a copy of its
        // byte.
        loop.call_later(100ms * static_cast<int>(i + 1), [weak, byte = body.substr(i, 1)] {
          if (auto socket = weak.lock(); socket && !socket->destroyed()) socket->write(byte);
        });
      }
    };
    LoopbackHttpServer server(trickle);
    co_await server.start();
    HttpOptions options;
    options.receive_timeout = 600ms;
    HttpClient client(options);
    auto started = Clock::now();
    auto response = co_await client.get(server.url("/slow"));
    EXPECT_EQ(response.body, body);
    // The lower bound leaves 100 ms of slack, yet is well past the 600 ms limit, so the limit
    // cannot have covered the whole response.
    EXPECT_GE(Clock::now() - started, 1100ms);
  });
}

TEST(HttpClient, FailuresReachTheErrorHookAndTheCaller) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    // A port that was just free and is closed again: nothing listens there.
    LoopbackHttpServer closed(LoopbackHttpServer::silent());
    co_await closed.start();
    std::string url = closed.url("/nobody");
    closed.stop();

    HttpClient client;
    auto hooks = std::make_shared<RecordingInterceptor>();
    client.interceptors().push_back(hooks);
    // Starts as a kind that the check below does not accept, so a request that throws nothing
    // fails there as well.
    HttpError::Kind kind = HttpError::Kind::other;
    try {
      co_await client.get(url);
      ADD_FAILURE() << "a request to a closed port succeeded";
    } catch (const HttpError& error) {
      kind = error.kind();
      EXPECT_EQ(error.request().url, url);
    }
    EXPECT_EQ(kind, HttpError::Kind::connection);

    try {
      // The scheme is refused, but only after the request hook has run: the expected list has a
      // request line before this error too.
      co_await client.get("ftp://127.0.0.1/file");
      ADD_FAILURE() << "an ftp address was accepted";
    } catch (const HttpError& error) {
      kind = error.kind();
    }
    EXPECT_EQ(kind, HttpError::Kind::bad_request);
    std::vector<std::string> expected{"request GET " + url, "error connection", "request GET ftp://127.0.0.1/file",
                                      "error bad_request"};
    EXPECT_EQ(hooks->calls, expected);
  });
}

TEST(HttpClient, ARequestOutlivesItsClient) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    LoopbackHttpServer server(LoopbackHttpServer::answer("still here"));
    co_await server.start();
    auto client = std::make_unique<HttpClient>();
    auto hooks = std::make_shared<RecordingInterceptor>();
    client->interceptors().push_back(hooks);
    auto pending = client->get(server.url("/"));
    // Destroys the client before its request is awaited. The request must still finish and call
    // both hooks, one for the request and one for the response.
    client.reset();
    auto response = co_await pending;
    EXPECT_EQ(response.body, "still here");
    EXPECT_EQ(hooks->calls.size(), 2u);
  });
}
