// The relay server: address lookup, bind outcomes and their notices, one
// connection per client address, stop and restart.

#include <gtest/gtest.h>

#include "relay_fixture.h"

using plovren::ServerSocket;
using plovren::Task;
using Keys = std::vector<VirtualKey>;

namespace {

class RelayServer : public RelayFixture {};

// A port that was free a moment ago.
Task<std::uint16_t> freePort() {
  auto probe = co_await ServerSocket::bind("127.0.0.1", 0);
  const auto port = probe->port();
  probe->close();
  co_return port;
}

}  // namespace

// The one test on the product's own port (the ctest resource lock keeps the
// tests that use it apart).
TEST_F(RelayServer, StartsOnPort22222AndRestartsWithAFreshLookup) {
  EXPECT_EQ(RelayService(messenger, keyboard, {}, {}).port, 22222);
  makeService(22222);
  run([&]() -> Task<void> {
    co_await service->init();
    co_await signal.until([&] { return service->running(); });
    // First the address with the stopped state, then the bound one.
    const std::vector<RefreshSnapshot> started = {{false, "127.0.0.1"}, {true, "127.0.0.1"}};
    EXPECT_EQ(refreshes, started);
    EXPECT_EQ(service->serverSocket()->port(), 22222);
    {
      Client client;
      co_await connect(client);
      co_await send(client, R"({"type":"HANDSHAKE"})");
      EXPECT_EQ(co_await nextAnswer(client), answerHello);
    }

    service->stopServer(true);
    EXPECT_EQ(refreshes.back(), (RefreshSnapshot{false, "127.0.0.1"}));
    co_await service->startServer();
    co_await signal.until([&] { return service->running(); });
    // Start looks the address up again: the network may have changed.
    EXPECT_EQ(lookups, 2);
    EXPECT_TRUE(notices.empty());
    Client client;
    co_await connect(client);
    co_await send(client, R"({"type":"HEARTBEAT"})");
    EXPECT_EQ(co_await nextAnswer(client), answerOk);
  });
}

// The address the plugin reports as the network changes: the listener and
// its connections move with it, a barcode being typed is finished, a gone
// address stops the service with one notice, and the user's Stop holds.
TEST_F(RelayServer, FollowsTheAddressUnlessTheUserStoppedIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the addresses need several loopback addresses, and only 127.0.0.1 is configured on Windows";
#endif
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    co_await signal.until([&] { return service->running(); });
    Client old;
    co_await connect(old);
    co_await send(old, R"({"type":"BARCODE","data":"4006381333931"})");
    EXPECT_EQ(co_await nextAnswer(old), answerSuccess);

    // A new address while the barcode is typed: the old listener and its
    // connection go, a listener on the new address comes.
    const std::optional<std::string> first = "127.0.0.1", second = "127.0.0.2", gone;
    nlohmann::json known = co_await changeAddress(second);
    EXPECT_EQ(known, "127.0.0.1");
    co_await signal.until([&] { return service->running() && old.ended; });
    EXPECT_EQ(service->ipAddress(), "127.0.0.2");
    const auto port = service->serverSocket()->port();
    bool refused = false;
    try {
      co_await plovren::Socket::connect("127.0.0.1", port);
    } catch (const plovren::SocketError&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << "the old address is still served";
    {
      Client moved;
      co_await connect(moved);
      co_await send(moved, R"({"type":"HEARTBEAT"})");
      EXPECT_EQ(co_await nextAnswer(moved), answerOk);
    }
    co_await keyboard->waitForEvents(2 * 14);
    Keys typed;
    for (char digit : std::string("4006381333931")) typed.push_back(*digitKey(digit - '0'));
    typed.push_back(VirtualKey::VK_RETURN);
    EXPECT_EQ(keyboard->pressedKeys(), typed);

    // The address is gone: stopped, none shown, one notice; then back.
    known = co_await changeAddress(gone);
    EXPECT_EQ(known, "127.0.0.2");
    co_await signal.until([&] { return !service->ipAddress(); });
    EXPECT_FALSE(service->running());
    EXPECT_EQ(service->serverSocket(), nullptr);
    EXPECT_EQ(refreshes.back(), (RefreshSnapshot{false, std::nullopt}));
    EXPECT_EQ(notices, std::vector<std::string>{"获取网络IP失败"});
    known = co_await changeAddress(first);
    EXPECT_TRUE(known.is_null());
    co_await signal.until([&] { return service->running(); });
    EXPECT_EQ(refreshes.back(), (RefreshSnapshot{true, "127.0.0.1"}));

    // Stopped by the user: the shown address follows, nothing is bound.
    service->stopServer(true);
    co_await changeAddress(second);
    co_await signal.until([&] { return service->ipAddress() == "127.0.0.2"; });
    EXPECT_FALSE(service->running());
    EXPECT_EQ(service->serverSocket(), nullptr);
    EXPECT_EQ(refreshes.back(), (RefreshSnapshot{false, "127.0.0.2"}));

    // Start takes the address the network has now.
    setLookupAnswer("127.0.0.3");
    co_await service->startServer();
    co_await signal.until([&] { return service->running(); });
    EXPECT_EQ(service->ipAddress(), "127.0.0.3");
    EXPECT_EQ(notices.size(), 1u);
  });
}

TEST_F(RelayServer, SecondConnectionFromTheSameAddressReplacesTheFirst) {
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    Client first, second;
    co_await connect(first);
    co_await send(first, R"({"type":"HEARTBEAT"})");
    EXPECT_EQ(co_await nextAnswer(first), answerOk);

    co_await connect(second);
    co_await send(second, R"({"type":"HEARTBEAT"})");
    EXPECT_EQ(co_await nextAnswer(second), answerOk);
    // The relay destroyed the first connection when it took the second.
    co_await signal.until([&] { return first.ended; });
    EXPECT_EQ(service->clients().size(), 1u);
    EXPECT_EQ(service->clients().at("127.0.0.1")->remote_port(), second.socket->local_port());
  });
}

TEST_F(RelayServer, StopDestroysEveryClientAndClosesTheListener) {
#ifdef _WIN32
  GTEST_SKIP() << "clients need three loopback addresses, and only 127.0.0.1 is configured on Windows";
#endif
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    Client clients[3];
    const char* addresses[3] = {"127.0.0.3", "127.0.0.1", "127.0.0.2"};
    for (int i = 0; i < 3; ++i) {
      co_await connect(clients[i], addresses[i]);
      co_await send(clients[i], R"({"type":"HEARTBEAT"})");
      EXPECT_EQ(co_await nextAnswer(clients[i]), answerOk);
    }
    std::vector<std::string> keys;
    for (const auto& [address, connection] : service->clients()) keys.push_back(address);
    EXPECT_EQ(keys, (std::vector<std::string>{"127.0.0.3", "127.0.0.1", "127.0.0.2"}));
    std::vector<std::shared_ptr<plovren::Socket>> connections;
    for (const auto& [address, connection] : service->clients()) connections.push_back(connection);
    const auto listener = service->serverSocket();
    const auto port = listener->port();
    const auto refreshesBefore = refreshes.size();

    service->stopServer(true);
    for (const auto& connection : connections) EXPECT_TRUE(connection->destroyed());
    EXPECT_TRUE(service->clients().empty());
    EXPECT_EQ(service->serverSocket(), nullptr);
    EXPECT_TRUE(listener->closed());
    EXPECT_FALSE(service->running());
    EXPECT_EQ(refreshes.size(), refreshesBefore + 1);
    co_await signal.until([&] { return clients[0].ended && clients[1].ended && clients[2].ended; });
    bool refused = false;
    try {
      co_await plovren::Socket::connect("127.0.0.1", port);
    } catch (const plovren::SocketError&) {
      refused = true;
    }
    EXPECT_TRUE(refused);
    // Stopping twice is harmless and refreshes only when asked to.
    service->stopServer(false);
    EXPECT_EQ(refreshes.size(), refreshesBefore + 1);
  });
}

TEST_F(RelayServer, PortInUseGivesItsOwnNotice) {
  run([&]() -> Task<void> {
    auto occupant = co_await ServerSocket::bind("127.0.0.1", 0);
    makeService(occupant->port());
    co_await service->init();
    co_await signal.until([&] { return refreshes.size() == 2; });
    EXPECT_EQ(notices, std::vector<std::string>{"启动失败，端口已被占用"});
    EXPECT_FALSE(service->running());
    EXPECT_EQ(service->serverSocket(), nullptr);
    EXPECT_EQ(refreshes.back(), (RefreshSnapshot{false, "127.0.0.1"}));
    occupant->close();
  });
}

TEST_F(RelayServer, OtherBindFailureGivesTheGeneralNotice) {
  // Not an address at all, so the bind fails without touching any network.
  setLookupAnswer("999.0.0.1");
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    co_await signal.until([&] { return refreshes.size() == 2; });
    EXPECT_EQ(notices, std::vector<std::string>{"服务启动失败"});
    EXPECT_FALSE(service->running());
  });
}

TEST_F(RelayServer, FailedLookupGivesANoticeAndLeavesTheAddressAbsent) {
  setLookupAnswer(std::nullopt);
  makeService();
  testing::internal::CaptureStderr();
  run([&]() -> Task<void> {
    co_await service->initIpAddress();
    // initIpAddress refreshes even without an address.
    EXPECT_EQ(refreshes, (std::vector<RefreshSnapshot>{{false, std::nullopt}}));
    // startServer looks up once more, then gives up with a notice and no refresh.
    co_await service->startServer();
    EXPECT_EQ(notices, std::vector<std::string>{"获取网络IP失败"});
    EXPECT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(lookups, 2);
    EXPECT_FALSE(service->ipAddress().has_value());
    EXPECT_FALSE(service->running());

    // Once the lookup works, the next start finds the address and binds.
    setLookupAnswer("127.0.0.1");
    co_await service->startServer();
    co_await signal.until([&] { return service->running(); });
    EXPECT_EQ(service->ipAddress(), "127.0.0.1");
    EXPECT_EQ(notices.size(), 1u);
  });
  const auto report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("Failed to get the IP address"), std::string::npos) << report;
}

TEST_F(RelayServer, StartWhileAStartIsPendingIsIgnored) {
  makeService();
  run([&]() -> Task<void> {
    // Both while the lookup is pending and while the bind is pending: a
    // second bind would fail as port in use and show a notice.
    auto first = service->startServer();
    co_await service->startServer();
    co_await first;
    co_await service->startServer();
    co_await signal.until([&] { return service->running(); });
    co_await plovren::next_turn();
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(refreshes, (std::vector<RefreshSnapshot>{{true, "127.0.0.1"}}));
  });
}

TEST_F(RelayServer, ListenerBoundAfterTheServiceIsGoneIsClosed) {
  run([&]() -> Task<void> {
    const auto port = co_await freePort();
    makeService(port);
    RelayServiceProbe::setAddress(*service, "127.0.0.1");
    co_await service->startServer();  // bind requested; its outcome comes in a later turn
    service.reset();
    co_await plovren::next_turn();
    // The late listener was closed rather than left holding the port.
    auto again = co_await ServerSocket::bind("127.0.0.1", port);
    again->close();
    EXPECT_TRUE(refreshes.empty());
    EXPECT_TRUE(notices.empty());
  });
}

TEST_F(RelayServer, ConnectionsThatCanBringNothingMoreAreLetGo) {
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    auto leaving = std::make_unique<Client>();
    co_await connect(*leaving);
    co_await send(*leaving, R"({"type":"HEARTBEAT"})");
    EXPECT_EQ(co_await nextAnswer(*leaving), answerOk);
    const auto connection = service->clients().at("127.0.0.1");

    // The client closes: the relay destroys its side and forgets it.
    // Nothing tells the test when the relay saw the end, so it looks every
    // few milliseconds (the run's time limit is the deadline).
    leaving.reset();
    while (!connection->destroyed()) co_await plovren::delay(std::chrono::milliseconds(5));
    EXPECT_TRUE(service->clients().empty());

    // The address is served as before.
    Client back;
    co_await connect(back);
    co_await send(back, R"({"type":"HANDSHAKE"})");
    EXPECT_EQ(co_await nextAnswer(back), answerHello);
    EXPECT_EQ(service->clients().size(), 1u);
  });
}

TEST_F(RelayServer, AConnectionThatDoesNotReadItsAnswersIsClosedPastTheOutputLimit) {
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    co_await signal.until([&] { return service->serverSocket() != nullptr; });
    // A client that never reads: its socket is never listened to.
    auto silent = co_await plovren::Socket::connect("127.0.0.1", service->serverSocket()->port());
    silent->write(R"({"type":"HEARTBEAT"})");
    co_await signal.until([&] { return chunksHandled > 0; });
    const auto connection = service->clients().at("127.0.0.1");

    // Answers within one loop turn: the OS takes what fits in its buffers,
    // the rest queues in the relay until it passes the limit.
    testing::internal::CaptureStderr();
    int answered = 0;
    for (; answered < 200000 && !connection->destroyed(); ++answered)
      service->onHandleMessage(connection, R"({"type":"HEARTBEAT"})");
    const auto report = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(connection->destroyed()) << "still open after " << answered << " answers";
    EXPECT_EQ(connection->pending_bytes(), 0u);
    EXPECT_TRUE(service->clients().empty());
    EXPECT_NE(report.find("Closed a connection that does not read its answers"), std::string::npos) << report;
    std::printf("closed after %d unread answers\n", answered);
    silent->destroy();
  });
}

// The disposal path of the service screen (and of every exit): the service
// goes while a barcode is being typed and another waits.
TEST_F(RelayServer, DisposalWhileTypingFinishesTheAnsweredBarcodesWithTheirEnter) {
  makeService();
  std::shared_ptr<plovren::Socket> connection;
  run([&]() -> Task<void> {
    co_await service->init();
    Client client;
    co_await connect(client);
    co_await send(client, R"({"type":"BARCODE","data":"4006381333931"})");
    EXPECT_EQ(co_await nextAnswer(client), answerSuccess);
    co_await send(client, R"({"type":"BARCODE","data":"42"})");
    EXPECT_EQ(co_await nextAnswer(client), answerSuccess);
    connection = service->clients().at("127.0.0.1");
    // Destroyed on the loop, between two digits of the first barcode.
    service.reset();
    EXPECT_TRUE(connection->destroyed());
  });
  Keys expected;
  for (char digit : std::string("4006381333931")) expected.push_back(*digitKey(digit - '0'));
  expected.push_back(VirtualKey::VK_RETURN);
  expected.insert(expected.end(), {VirtualKey::VK_4, VirtualKey::VK_2, VirtualKey::VK_RETURN});
  EXPECT_EQ(keyboard->pressedKeys(), expected);
}
