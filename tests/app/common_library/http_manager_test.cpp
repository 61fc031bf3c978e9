/*
 * Exercises the process-wide HttpManager: the headers, timeouts and interceptor that its init()
 * gives a new client, and how that client behaves against a loopback server. The data starts as
 * JSON in a temporary preference file, is loaded by SpUtil::init() on the event loop, and is then
 * read by HttpManager::init() into the client's options. The order matters, because values on disk
 * count only once SpUtil has opened them. Both objects outlive a single test; the fixture resets
 * SpUtil, while the tests that look at a client call HttpManager::init() first.
 */
#include "common_library/http/http_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "common_library/enums/common_enum.h"
#include "common_library/http/tessel_log_interceptor.h"
#include "common_library/utils/sp_util.h"
#include "loopback_http_server.h"
#include "plovren/event_loop.h"
#include "plovren/run_until_complete.h"
#include "temp_preference_file.h"

using namespace std::chrono_literals;
using plovren::EventLoop;
using plovren::HttpError;
using plovren::Task;

namespace {

class HttpManagerTest : public ::testing::Test {
 protected:
  // SpUtil is shared by all tests in the process, so a store left open elsewhere must not supply
  // values here.
  void SetUp() override { SpUtil::instance().resetForTesting(); }
  void TearDown() override { SpUtil::instance().resetForTesting(); }

  // Opens a store holding json (nullptr: no file at all) the way the start screen does.
  void openStore(const char* json) {
    if (json) file_.write(json);
    // Blocks until the load has finished, so a test may call HttpManager::init() directly after
    // openStore().
    plovren::run_until_complete(loop_, [] { return SpUtil::instance().init(); });
  }

  // Needs a client, so HttpManager::init() must have created one. It looks up the current client
  // on each call; after another init() the result belongs to the new client.
  static const plovren::HttpHeaders& headers() { return HttpManager::instance().client()->options().headers; }

  TempPreferenceFile file_;
  EventLoop loop_;
};

// Keeps the hook calls as text in the order they happen, so a test can compare a whole exchange
// with one vector, for example {"request", "error receive_timeout"}.
struct RecordingInterceptor : plovren::HttpInterceptor {
  std::vector<std::string> calls;
  void on_request(plovren::HttpRequest&) override { calls.push_back("request"); }
  void on_response(plovren::HttpResponse&) override { calls.push_back("response"); }
  void on_error(const HttpError& error) override {
    calls.push_back(std::string("error ") + plovren::http_error_kind_name(error.kind()));
  }
};

}  // namespace

TEST_F(HttpManagerTest, DefaultHeadersFollowTheStore) {
  struct Case {
    const char* name;
    const char* store;  // nullptr: no file
    // A missing token and a stored empty one both end up as an empty string.
    std::string token;
    // nullopt means the header is there but has no value. A stored integer is expected as text: 12
    // becomes "12" and -4 becomes "-4".
    std::optional<std::string> shopId;
  } cases[] = {
      {"no file", nullptr, "", std::nullopt},
      {"empty store", "{}", "", std::nullopt},
      {"token and shop", R"({"accessToken":"tk-8f3a","shopId":12})", "tk-8f3a", "12"},
      {"empty token", R"({"accessToken":"","shopId":-4})", "", "-4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempPreferenceFile file;
    if (c.store) file.write(c.store);
    // Without this the values could still come from the store opened for the previous case.
    SpUtil::instance().resetForTesting();
    plovren::run_until_complete(loop_, [] { return SpUtil::instance().init(); });
    HttpManager::instance().init();
    ASSERT_TRUE(HttpManager::instance().client());
    EXPECT_EQ(HttpManager::instance().getCookies(), c.token);
    EXPECT_TRUE(headers().contains("access-token"));
    EXPECT_EQ(headers().get("access-token"), c.token);
    EXPECT_EQ(headers().get("deviceplatform"), "android");
    // contains() is needed next to get(): a header without a value and a missing header both read
    // as absent through get().
    EXPECT_TRUE(headers().contains("shop-id"));
    EXPECT_EQ(headers().get("shop-id"), c.shopId);
    EXPECT_EQ(headers().size(), 3u);

    const auto& options = HttpManager::instance().client()->options();
    EXPECT_EQ(options.connect_timeout, 30000ms);
    EXPECT_EQ(options.receive_timeout, 30000ms);
    EXPECT_FALSE(options.send_timeout);
    EXPECT_EQ(options.base_url, "");
    const auto& interceptors = HttpManager::instance().client()->interceptors();
    // Stops the test on a wrong count, because the next check indexes element 0.
    ASSERT_EQ(interceptors.size(), 1u);
    EXPECT_TRUE(dynamic_cast<TesselLogInterceptor*>(interceptors[0].get()));
  }
}

TEST_F(HttpManagerTest, WithoutAnOpenStoreThePreferencesReadAsAbsent) {
  // The file does hold both values, so the empty token and the valueless shop-id below can only
  // come from the store not being open.
  file_.write(R"({"accessToken":"tk","shopId":12})");
  HttpManager::instance().init();  // SpUtil::init has not run
  EXPECT_EQ(headers().get("access-token"), "");
  EXPECT_TRUE(headers().contains("shop-id"));
  EXPECT_FALSE(headers().get("shop-id"));
}

TEST_F(HttpManagerTest, APreferenceOfTheWrongTypeStopsInitAtItsStep) {
  // Text under "shopId": the last step fails, the ones before it took effect.
  openStore(R"({"accessToken":"tk","shopId":"12"})");
  EXPECT_THROW(HttpManager::instance().init(), plovren::PreferenceTypeError);
  // Held until the end of the test, to be compared with the client that the second init() leaves
  // behind.
  auto client = HttpManager::instance().client();
  ASSERT_TRUE(client);
  EXPECT_EQ(headers().get("access-token"), "tk");
  EXPECT_EQ(headers().get("deviceplatform"), "android");
  EXPECT_FALSE(headers().contains("shop-id"));
  EXPECT_EQ(client->options().receive_timeout, 30000ms);

  // A number under "accessToken": the new client is there with its
  // interceptor, but no header has been set yet.
  TempPreferenceFile numberToken;
  // The token is read before any header is set, so this failure leaves no headers at all, whereas
  // the text shop ID above failed with two already in place.
  numberToken.write(R"({"accessToken":42,"shopId":12})");
  SpUtil::instance().resetForTesting();
  plovren::run_until_complete(loop_, [] { return SpUtil::instance().init(); });
  EXPECT_THROW(HttpManager::instance().init(), plovren::PreferenceTypeError);
  ASSERT_TRUE(HttpManager::instance().client());
  EXPECT_NE(HttpManager::instance().client(), client) << "init replaced the client before it failed";
  EXPECT_EQ(HttpManager::instance().client()->interceptors().size(), 1u);
  EXPECT_TRUE(headers().empty());
}

TEST_F(HttpManagerTest, OneInstanceAndEnvironmentText) {
  EXPECT_EQ(&HttpManager::instance(), &HttpManager::instance());
  EXPECT_EQ(toString(Environment::production), "Environment.production");
}

TEST_F(HttpManagerTest, TheAccessTokenNeverAppearsInTheTraceTexts) {
  openStore(R"({"accessToken":"secret-tk-5521","shopId":12})");
  HttpManager::instance().init();
  auto request = HttpManager::instance().client()->prepare(plovren::HttpRequest{});
  // Proves that the token is in the request. Without it, the searches below would also succeed on
  // a request that never carried the token.
  ASSERT_EQ(request.headers.get("access-token"), "secret-tk-5521");
  std::string requestText = TesselLogInterceptor::describeRequest(request);
  EXPECT_EQ(requestText.find("secret-tk-5521"), std::string::npos) << requestText;
  // The harmless headers must still be printed, so a description that drops everything does not
  // pass.
  EXPECT_NE(requestText.find("deviceplatform: android"), std::string::npos) << requestText;
  EXPECT_NE(requestText.find("shop-id: 12"), std::string::npos) << requestText;

  plovren::HttpResponse response;
  response.request = request;
  // Puts the secret in a second place: the response now carries it in its own header as well as
  // through its request.
  response.headers.set("Set-Cookie", "session=secret-tk-5521");
  EXPECT_EQ(TesselLogInterceptor::describeResponse(response).find("secret-tk-5521"), std::string::npos);
  HttpError error(HttpError::Kind::receive_timeout, "no progress", request);
  EXPECT_EQ(TesselLogInterceptor::describeError(error).find("secret-tk-5521"), std::string::npos);
}

TEST_F(HttpManagerTest, TheConfiguredClientSendsItsHeadersAndTimesOut) {
  openStore(R"({"accessToken":"tk-8f3a","shopId":12})");
  HttpManager::instance().init();
  auto client = HttpManager::instance().client();
  // The test keeps its own handle, so it can read the recorded calls after the client has used the
  // interceptor.
  auto hooks = std::make_shared<RecordingInterceptor>();
  client->interceptors().push_back(hooks);

  plovren::run_until_complete(loop_, [&]() -> Task<void> {
    LoopbackHttpServer server(LoopbackHttpServer::answer("ok"));
    co_await server.start();
    auto response = co_await client->get(server.url("/ping"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(server.requests().size(), 1u);
    // A gtest ASSERT returns with a plain return, which a coroutine does not allow. Hence the
    // EXPECT above and this manual exit, which keeps front() from being called on an empty list.
    if (server.requests().empty()) co_return;
    const auto& seen = server.requests().front().headers;
    EXPECT_EQ(seen.at("access-token"), "tk-8f3a");
    EXPECT_EQ(seen.at("deviceplatform"), "android");
    EXPECT_EQ(seen.at("shop-id"), "12");
  });
  EXPECT_EQ(hooks->calls, (std::vector<std::string>{"request", "response"}));

  // The second comparison must see the calls of the second request alone.
  hooks->calls.clear();
  // Replaces the 30000 ms set by init() on this client, so the timeout can be awaited in a test.
  client->options().receive_timeout = 300ms;
  plovren::run_until_complete(loop_, [&]() -> Task<void> {
    LoopbackHttpServer server(LoopbackHttpServer::silent());
    co_await server.start();
    auto started = std::chrono::steady_clock::now();
    // Stays absent if get() returns normally, so the comparison below fails for a missing error as
    // well as for one of the wrong kind.
    std::optional<HttpError::Kind> kind;
    std::string message;
    try {
      co_await client->get(server.url("/never"));
    } catch (const HttpError& error) {
      kind = error.kind();
      message = error.what();
    }
    auto waited = std::chrono::steady_clock::now() - started;
    ::testing::Test::RecordProperty(
        "timeout_300ms_waited_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    EXPECT_EQ(kind, HttpError::Kind::receive_timeout) << message;
    EXPECT_EQ(server.requests().size(), 1u) << "the request reached the server";
    // Allows 10 ms below the configured 300 ms. The upper limit of 5 s is far under the 30 s
    // default, so it shows that the shortened timeout was the one in force.
    EXPECT_GE(waited, 290ms);
    EXPECT_LT(waited, 5s);
  });
  // A timed-out request ends in on_error and does not pass through on_response.
  EXPECT_EQ(hooks->calls, (std::vector<std::string>{"request", "error receive_timeout"}));
}
