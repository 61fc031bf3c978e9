/*
 * These tests run both ends of loopback connections on one event loop, with each test body a
 * coroutine driven by run_until_complete. Servers bind port 0 and the tests read back the port the
 * system chose, so no fixed port has to be free. Socket callbacks write into locals of the
 * coroutine, and wait_until polls those locals, handing the loop turns in between so that the
 * callbacks can run. A blocking wait in a body would stall both peers.
 */
#include "plovren/socket.h"

#include <gtest/gtest.h>

#include <string>

#include "plovren/event_loop.h"
#include "plovren/run_until_complete.h"

using namespace std::chrono_literals;
using plovren::EventLoop;
using plovren::ServerSocket;
using plovren::Socket;
using plovren::SocketError;
using plovren::Task;

namespace {

// Resolves once a socket has received at least `want` bytes, or its stream ended.
struct Collector {
  std::string bytes;
  bool ended = false;
  std::optional<SocketError> error;
};

// `ready` is held by reference, so await the task in the same expression that creates it: a lambda
// passed as an argument becomes a temporary that dies when that expression ends. A condition that
// already holds returns without suspending, and a timeout is thrown into the awaiting test.
Task<void> wait_until(const std::function<bool()>& ready, std::chrono::milliseconds limit = 5s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("condition not reached in time");
    co_await plovren::delay(1ms);
  }
}

// The three callbacks keep a reference to `into`, so it must stay alive for as long as the socket
// can still call them.
void collect(const std::shared_ptr<Socket>& socket, Collector& into) {
  socket->listen([&into](std::span<const std::uint8_t> chunk) { into.bytes.append(chunk.begin(), chunk.end()); },
                 [&into](const SocketError& e) { into.error = e; }, [&into] { into.ended = true; });
}

}  // namespace

TEST(Socket, EchoOverLoopback) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    auto server = co_await ServerSocket::bind("127.0.0.1", 0);
    EXPECT_NE(server->port(), 0);
    std::shared_ptr<Socket> accepted;
    bool server_side_ended = false;
    server->listen([&](std::shared_ptr<Socket> connection) {
      accepted = connection;
      connection->listen([connection](std::span<const std::uint8_t> chunk) { connection->write(chunk); }, {},
                         [&] { server_side_ended = true; });
    });
    auto client = co_await Socket::connect("127.0.0.1", server->port());
    Collector echoed;
    collect(client, echoed);
    client->write(std::string_view("hello, "));
    client->write(std::string_view("relay"));
    // Counts bytes, not chunks, because a stream may merge or split the two writes: 7 bytes of
    // "hello, " plus 5 of "relay" make 12.
    co_await wait_until([&] { return echoed.bytes.size() >= 12; });
    EXPECT_EQ(echoed.bytes, "hello, relay");
    EXPECT_TRUE(accepted);
    // The ASSERT macros use a plain return, which a coroutine does not allow, so the check is an
    // EXPECT followed by co_return.
    if (!accepted) co_return;
    EXPECT_EQ(accepted->remote_address(), "127.0.0.1");
    EXPECT_EQ(accepted->remote_port(), client->local_port());

    // The peer's close is an end of stream for the other side.
    client->destroy();
    // The repeated destroy, like the repeated close below, checks that a second call does no harm.
    client->destroy();
    EXPECT_TRUE(client->destroyed());
    co_await wait_until([&] { return server_side_ended; });
    accepted->destroy();  // releases the echo handler, which holds the socket
    server->close();
    server->close();
  });
}

TEST(Socket, ClientCanSpeakFromAnotherLoopbackAddress) {
#ifdef _WIN32
  GTEST_SKIP() << "only 127.0.0.1 is configured on every Windows loopback";
#endif
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    auto server = co_await ServerSocket::bind("127.0.0.1", 0);
    std::string peer;
    server->listen([&](std::shared_ptr<Socket> c) {
      // The address is read before the socket is destroyed, and a non-empty `peer` is also the
      // signal the test waits for.
      peer = c->remote_address();
      c->destroy();
    });
    auto client = co_await Socket::connect("127.0.0.1", server->port(), "127.0.0.7");
    co_await wait_until([&] { return !peer.empty(); });
    EXPECT_EQ(peer, "127.0.0.7");
    client->destroy();
    server->close();
  });
}

TEST(Socket, SecondBindToTheSameAddressAndPortFailsWithAddressInUse) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    auto first = co_await ServerSocket::bind("127.0.0.1", 0);
    // Stays -1 if the second bind succeeds, so a missing exception fails the comparisons below.
    int code = -1;
    try {
      co_await ServerSocket::bind("127.0.0.1", first->port());
    } catch (const SocketError& e) {
      code = e.os_code();
    }
#ifdef _WIN32
    EXPECT_EQ(code, 10048);
#else
    EXPECT_EQ(code, 98);
#endif
    EXPECT_EQ(code, plovren::address_in_use_code());
    // Once the first listener is closed the port can be bound again.
    first->close();
    auto again = co_await ServerSocket::bind("127.0.0.1", first->port());
    again->close();
  });
}

TEST(Socket, BindOutcomeArrivesInALaterTurn) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    auto pending = ServerSocket::bind("127.0.0.1", 0);
    EXPECT_FALSE(pending.done());
    auto server = co_await pending;
    server->close();
    // A bad address must not throw from the call itself; the error is kept in the task and comes
    // out at the co_await.
    auto bad = ServerSocket::bind("not an address", 0);
    EXPECT_FALSE(bad.done());
    EXPECT_THROW(co_await bad, SocketError);
  });
}

TEST(Socket, WritingToAConnectionWhosePeerHasGoneReportsAnError) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    auto server = co_await ServerSocket::bind("127.0.0.1", 0);
    std::shared_ptr<Socket> accepted;
    server->listen([&](std::shared_ptr<Socket> c) { accepted = c; });
    auto client = co_await Socket::connect("127.0.0.1", server->port());
    co_await wait_until([&] { return accepted != nullptr; });
    Collector side;
    collect(accepted, side);
    client->destroy();
    // Either outcome will do, since the close may show up as an end of stream or as an error.
    co_await wait_until([&] { return side.ended || side.error.has_value(); });

    // Keep writing until the OS notices the peer is gone; every failure must
    // surface as a SocketError, never as a crash or a signal.
    bool threw = false;
    const std::string chunk(16 * 1024, 'x');
    // Early writes can succeed because the system only buffers them. The loop allows up to 200
    // chunks of 16 KiB, about 3.3 MB, and pauses after each so the loop can learn of the failure.
    for (int i = 0; i < 200 && !threw; ++i) {
      try {
        accepted->write(chunk);
      } catch (const SocketError&) {
        threw = true;
      }
      co_await plovren::delay(2ms);
    }
    EXPECT_TRUE(threw);
    // The failure has to reach the error callback too, not just the caller of write.
    EXPECT_TRUE(side.error.has_value());

    // A destroyed socket refuses writes with an error as well.
    accepted->destroy();
    EXPECT_THROW(accepted->write(std::string_view("late")), SocketError);
    server->close();
  });
}

TEST(Socket, ConnectToAClosedPortFails) {
  EventLoop loop;
  plovren::run_until_complete(loop, []() -> Task<void> {
    auto server = co_await ServerSocket::bind("127.0.0.1", 0);
    // Binding and then closing yields a port number that was free a moment ago and has no listener
    // now.
    const auto port = server->port();
    server->close();
    EXPECT_THROW(co_await Socket::connect("127.0.0.1", port), SocketError);
  });
}
