// The relay keeps serving a well-behaved client, and gives its memory back,
// whatever other loopback clients do to it.
//
// Each test runs against the probed relay (probed_relay.h): a probe client
// must keep getting right answers within the bound all along. Memory is the
// process's live heap (heap_bytes.h). Every test first connects once from
// each address it will use, so that the allocator has grown for them, and
// takes its baseline once the relay has let those connections go.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "heap_bytes.h"
#include "loopback_connection.h"
#include "probed_relay.h"
#include "relay_thread.h"

using namespace std::chrono_literals;
using namespace probed_relay;

namespace {

const std::string answerDataError = R"({"code":102,"data":"data error"})";

// Reads and drops whatever arrives, so that a client's unread answers never
// hold its sender back.
void drain(loopback::Connection& c) {
  char chunk[65536];
  while (::recv(c.fd(), chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
  }
}

// Sends HEARTBEATs until one is answered OK, within `limit`, and returns
// that answer (absent if none came). A HEARTBEAT can be swallowed: when the
// flood left a message open (a text never closed, say), the HEARTBEAT's
// bytes are taken as part of it. So other answers are skipped, and the
// HEARTBEAT goes again whenever nothing else came for a while.
std::optional<std::string> answerAfterFlood(loopback::Connection& c, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    c.sendAll(heartbeat);
    std::optional<std::string> answer;
    // What the flood itself was answered is passed over: 102 for its junk,
    // and whatever small messages random bytes happen to hold ({} is 103).
    do answer = c.readAnswer(500ms);
    while (answer && *answer != answerOk);
    if (answer) return answer;
  }
  return std::nullopt;
}

class RelayRobustness : public ProbedRelay {
 protected:
  // Connects from each of `count` addresses once and waits for the answer,
  // so that the relay has its entry for every one of them.
  void visitAddresses(int count) {
    std::vector<loopback::Connection> clients;
    for (int i = 0; i < count; ++i) {
      clients.emplace_back("127.0.0.1", relay->port, loopback::clientAddress(i));
      clients.back().sendAll(handshake);
    }
    for (auto& c : clients) ASSERT_EQ(c.readAnswer(10s).value_or("none"), answerHello);
  }

  std::size_t relayClientsWithAddress() {
    return onLoop(relay->loop, [this] {
      std::size_t named = 0;
      for (const auto& [address, connection] : relay->relay->clients()) named += !address.empty();
      return named;
    });
  }
  // Answers queued in the relay for the test's clients; the probe's own
  // connection (127.0.0.1), which always may have one in flight, is left out.
  std::size_t relayPendingBytesOfClients() {
    return onLoop(relay->loop, [this] {
      std::size_t pending = 0;
      for (const auto& [address, connection] : relay->relay->clients())
        if (address != "127.0.0.1") pending += connection->pending_bytes();
      return pending;
    });
  }

  // Waits (bounded) until the probe has been answered `count` more times:
  // the relay went on serving meanwhile.
  bool probeAnsweredAgain(int count, std::chrono::seconds limit) {
    const int target = probeAnswers.load() + count;
    const auto deadline = Clock::now() + limit;
    while (probeAnswers.load() < target && probeFailures.load() == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    return probeAnswers.load() >= target;
  }

  // Waits (bounded) until the relay holds `count` connections.
  bool relayClientsBecome(std::size_t count, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (relayClients() != count && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    return relayClients() == count;
  }

  // Waits (bounded) until the live heap is back within the slack.
  void expectHeapBackTo(std::size_t baseline) {
    std::size_t now = liveHeapBytes();
    for (int i = 0; i < 50 && now > baseline + heapSlack; ++i) {
      std::this_thread::sleep_for(100ms);
      now = liveHeapBytes();
    }
    std::printf("heap: baseline %zu KiB, after %zu KiB\n", baseline / 1024, now / 1024);
    EXPECT_LE(now, baseline + heapSlack) << "the relay kept memory after its clients left";
  }

  std::size_t baselineAfterVisiting(int addresses) {
    visitAddresses(addresses);
    // The visitors have left: the baseline is taken once the relay has let
    // their connections go, with only the probe's left.
    EXPECT_TRUE(relayClientsBecome(1, 10s));
    return liveHeapBytes();
  }
};

TEST_F(RelayRobustness, AThousandSimultaneousConnectionsFromDistinctAddresses) {
  const auto baseline = baselineAfterVisiting(1000);
  {
    std::vector<loopback::Connection> clients;
    for (int i = 0; i < 1000; ++i) clients.emplace_back("127.0.0.1", relay->port, loopback::clientAddress(i));
    // All open at once; every one is answered, twice.
    for (int round = 0; round < 2; ++round) {
      for (auto& c : clients) c.sendAll(heartbeat);
      for (auto& c : clients) ASSERT_EQ(c.readAnswer(10s).value_or("none"), answerOk);
    }
    EXPECT_EQ(relayClients(), 1001u);  // the thousand and the probe
  }
  expectHeapBackTo(baseline);
}

TEST_F(RelayRobustness, ConnectionChurn) {
  constexpr int addresses = 50;
  const auto baseline = baselineAfterVisiting(addresses);
  const auto deadline = Clock::now() + 15s;
  int cycles = 0;
  // Connect, be answered, leave: by FIN, by reset, or without a word; and
  // sometimes a second connection from an address replaces its first.
  for (; cycles < 3000 && Clock::now() < deadline; ++cycles) {
    loopback::Connection c("127.0.0.1", relay->port, loopback::clientAddress(cycles % addresses));
    if (cycles % 3 != 2) {
      c.sendAll(heartbeat);
      ASSERT_EQ(c.readAnswer(5s).value_or("none"), answerOk) << "cycle " << cycles;
    }
    if (cycles % 2) c.abort();
  }
  std::printf("churn: %d connections\n", cycles);
  EXPECT_GE(cycles, 300);
  // Every one of them is let go once it has left, those reset before the
  // relay took them included: only the probe is left.
  EXPECT_TRUE(relayClientsBecome(1, 10s)) << relayClients() << " connections kept";
  EXPECT_EQ(relayClientsWithAddress(), 1u);
  expectHeapBackTo(baseline);
}

// Bad bytes in quantity: each kind from 20 addresses at once, then every
// flooding connection must still be answered normally.
TEST_F(RelayRobustness, FloodsOfInvalidJsonAndInvalidUtf8) {
  struct Flood {
    const char* name;
    std::string chunk;
  };
  const std::vector<Flood> floods = {
      {"invalid JSON", R"({"type":"HEARTBEAT",)"},
      {"JSON that is not an object", R"([1,2,3])"},
      {"invalid UTF-8", "{\"type\":\"\xC0\xAF\"}\xFF\xFE"},
      {"a character never completed", "{\"type\":\"\xE4\xB8"},
  };
  constexpr int addresses = 20;
  const auto baseline = baselineAfterVisiting(addresses);
  for (const auto& flood : floods) {
    SCOPED_TRACE(flood.name);
    std::vector<loopback::Connection> clients;
    for (int i = 0; i < addresses; ++i) clients.emplace_back("127.0.0.1", relay->port, loopback::clientAddress(i));
    for (int n = 0; n < 300; ++n)
      for (auto& c : clients) {
        c.sendAll(flood.chunk);
        drain(c);
      }
    // Once the flood has been read, a chunk of its own decodes afresh; until
    // then a HEARTBEAT may be swallowed by the flood's last read.
    for (auto& c : clients) EXPECT_EQ(answerAfterFlood(c, 20s).value_or("none"), answerOk);
  }
  expectHeapBackTo(baseline);
}

TEST_F(RelayRobustness, OneMebibyteWrites) {
  constexpr int addresses = 8;
  const auto baseline = baselineAfterVisiting(addresses);
  {
    // The test's own two megabytes live only in here, before the heap is compared.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (auto& byte : noise) byte = static_cast<char>(random());
    std::string text(1 << 20, '7');
    const std::string barcodeOpen = R"({"type":"BARCODE","data":")";
    text.replace(0, barcodeOpen.size(), barcodeOpen);
    std::vector<loopback::Connection> clients;
    std::vector<std::thread> writers;
    for (int i = 0; i < addresses; ++i) clients.emplace_back("127.0.0.1", relay->port, loopback::clientAddress(i));
    for (int i = 0; i < addresses; ++i)
      writers.emplace_back([&, i] {
        // Each is read in pieces that are all bad messages; the answers are
        // read alongside so that neither side blocks the other.
        std::thread reader([&] {
          for (int k = 0; k < 200; ++k)
            if (!clients[i].readAnswer(200ms)) break;
        });
        clients[i].sendAll(i % 2 ? noise : text);
        reader.join();
      });
    for (auto& w : writers) w.join();
    // The writes are in the kernel's buffers, not necessarily read by the
    // relay yet: a HEARTBEAT may still join the megabyte's last read.
    for (auto& c : clients) EXPECT_EQ(answerAfterFlood(c, 20s).value_or("none"), answerOk);
  }
  // No key was typed: no piece of a megabyte is a whole BARCODE message.
  EXPECT_TRUE(onLoop(relay->loop, [this] { return relay->keyboard->events().empty(); }));
  expectHeapBackTo(baseline);
}

TEST_F(RelayRobustness, HalfOpenConnections) {
  constexpr int addresses = 300;
  const auto baseline = baselineAfterVisiting(addresses);
  {
    std::vector<loopback::Connection> clients;
    for (int i = 0; i < addresses; ++i) {
      clients.emplace_back("127.0.0.1", relay->port, loopback::clientAddress(i));
      auto& c = clients.back();
      switch (i % 3) {
        case 0:  // silent: connects and never says anything
          break;
        case 1:  // half a message, then the sending side closed
          c.sendAll(R"({"type":"HEART)");
          c.shutdownWrite();
          break;
        case 2:  // the start of a character, then silence
          c.sendAll("{\"type\":\"\xE4");
          break;
      }
    }
    // The half-closed ones are answered on their open direction, and then
    // let go: they can send nothing more.
    for (int i = 1; i < addresses; i += 3) {
      const auto answer = clients[i].readAnswer(10s);
      EXPECT_EQ(answer.value_or("none"), answerDataError) << "client " << i;
      EXPECT_TRUE(clients[i].waitForClose(10s)) << "client " << i;
    }
    // The relay is not held up by any of them: the probe goes on being
    // answered while they hang, and the silent ones keep their connections.
    EXPECT_TRUE(probeAnsweredAgain(20, 20s));
    EXPECT_TRUE(relayClientsBecome(addresses - addresses / 3 + 1u, 10s)) << relayClients() << " connections";
  }
  expectHeapBackTo(baseline);
}

TEST_F(RelayRobustness, ClientsThatNeverReadTheirAnswers) {
  constexpr int addresses = 4;
  const auto baseline = baselineAfterVisiting(addresses);
  std::size_t pendingPeak = 0, heapPeak = 0;
  int sent = 0;
  {
    std::vector<loopback::Connection> clients;
    for (int i = 0; i < addresses; ++i) {
      clients.emplace_back("127.0.0.1", relay->port, loopback::clientAddress(i));
      clients.back().setSendTimeout(2s);
    }
    // One write per message, so that many arrive as reads of their own and
    // are answered; nobody reads, so once the kernel's buffers are full the
    // answers queue up in the relay. At most 100 000 messages each or 8 s;
    // a send that stays blocked for 2 s ends the sending (the relay stopped
    // reading, which would be a finding of its own: reported, not failed).
    const auto deadline = Clock::now() + 8s;
    try {
      for (; sent < 100000 && Clock::now() < deadline; ++sent)
        for (auto& c : clients) c.sendAll(heartbeat);
    } catch (const std::exception& e) {
      std::printf("sending stopped after %d messages each: %s\n", sent, e.what());
    }
    // A figure for the report only: what the relay holds half a second on.
    std::this_thread::sleep_for(500ms);
    pendingPeak = relayPendingBytesOfClients();
    heapPeak = liveHeapBytes();
    std::printf("%d messages from each of %d clients; answers queued in the relay: %zu bytes, heap +%zu KiB\n", sent,
                addresses, pendingPeak, (heapPeak - std::min(heapPeak, baseline)) / 1024);
    // They leave without reading; their unread data turns the close into a reset.
  }
  expectHeapBackTo(baseline);
  // Their connections learn of the resets as the relay's writes fail; the
  // answers queued for them go with that.
  const auto deadline = Clock::now() + 10s;
  while (relayPendingBytesOfClients() != 0 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(relayPendingBytesOfClients(), 0u);
}

}  // namespace

// Devices that flush the scans they took while the network was down write
// them back to back, without waiting for each answer: every one is answered,
// and every one answered SUCCESS is typed whole, in each device's order.
TEST_F(RelayRobustness, ScansFlushedBackToBack) {
  constexpr int devices = 10, scans = 200;
  // Thirteen digits: the device, the scan's number, a filler.
  const auto data = [](int device, int scan) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%04d0000000", device, scan);
    return std::string(digits);
  };
  std::vector<std::vector<std::string>> answers(devices);
  {
    std::vector<loopback::Connection> clients;
    for (int d = 0; d < devices; ++d) clients.emplace_back("127.0.0.1", relay->port, loopback::clientAddress(d));
    std::vector<std::thread> threads;
    for (int d = 0; d < devices; ++d)
      threads.emplace_back([&, d] {
        std::thread reader([&] {
          for (int k = 0; k < scans; ++k) {
            const auto answer = clients[d].readAnswer(30s);
            if (!answer) break;
            answers[d].push_back(*answer);
          }
        });
        for (int k = 0; k < scans; ++k) clients[d].sendAll(R"({"type":"BARCODE","data":")" + data(d, k) + R"("})");
        reader.join();
      });
    for (auto& t : threads) t.join();
  }
  std::set<std::string> accepted;
  for (int d = 0; d < devices; ++d) {
    ASSERT_EQ(answers[d].size(), static_cast<std::size_t>(scans)) << "device " << d;
    for (int k = 0; k < scans; ++k) {
      const auto& answer = answers[d][k];
      ASSERT_TRUE(answer == answerSuccess || answer == answerNoData) << answer;
      if (answer == answerSuccess) accepted.insert(data(d, k));
    }
  }
  std::printf("%zu of %d scans accepted; the rest met the typing queue's bound\n", accepted.size(), devices * scans);
  ASSERT_FALSE(accepted.empty());
  // Typed: each accepted barcode whole, followed by its Enter.
  const auto keysFor = accepted.size() * 14 * 2;
  ASSERT_TRUE(eventually(
      [&] { return onLoop(relay->loop, [&] { return relay->keyboard->events().size(); }) >= keysFor; }, 60s));
  const auto typed = onLoop(relay->loop, [&] { return relay->keyboard->pressedKeys(); });
  std::vector<std::string> barcodes(1);
  for (const auto key : typed)
    if (key == VirtualKey::VK_RETURN)
      barcodes.emplace_back();
    else
      barcodes.back().push_back(static_cast<char>(static_cast<std::uint16_t>(key)));
  barcodes.pop_back();  // after the last Enter
  EXPECT_EQ(barcodes.size(), accepted.size());
  std::vector<int> lastScan(devices, -1);
  for (const auto& barcode : barcodes) {
    ASSERT_TRUE(accepted.count(barcode)) << "typed but not accepted, or not whole: " << barcode;
    const int device = std::stoi(barcode.substr(0, 2)), scan = std::stoi(barcode.substr(2, 4));
    EXPECT_GT(scan, lastScan[device]) << "device " << device << " typed out of order";
    lastScan[device] = scan;
  }
}
