#pragma once
// The fixture of the robustness tests: a relay on its own thread
// (relay_thread.h) and a well-behaved probe client on 127.0.0.1 that sends a
// HEARTBEAT every 10 ms for the whole test. The test fails if one of the
// probe's answers is wrong or slower than the bound, whatever the test's
// other clients do to the relay.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "loopback_connection.h"
#include "relay_thread.h"

namespace probed_relay {

using Clock = std::chrono::steady_clock;

inline const std::string heartbeat = R"({"type":"HEARTBEAT"})";
inline const std::string answerOk = R"({"code":0,"data":"OK"})";
inline const std::string handshake = R"({"type":"HANDSHAKE"})";
inline const std::string answerHello = R"({"code":0,"data":"HELLO"})";
inline const std::string answerSuccess = R"({"code":0,"data":"SUCCESS"})";
inline const std::string answerNoData = R"({"code":101,"data":"message data is empty"})";

// The probe's answers must come within this, on a loaded machine under ASan.
constexpr std::chrono::seconds answerBound{2};
// Memory may stay this far above a baseline after the clients left.
constexpr std::size_t heapSlack = 2u << 20;

// Waits until `condition` holds or `limit` passes; says which.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class ProbedRelay : public testing::Test {
 protected:
  void SetUp() override {
    loopback::raiseFileLimit();
    relay = std::make_unique<RelayThread>(std::chrono::milliseconds(0));
    probeThread = std::thread([this] { probe(); });
    ASSERT_TRUE(eventually([this] { return probeAnswers > 0; }, std::chrono::seconds(10)));
  }

  void TearDown() override {
    stopProbe = true;
    if (probeThread.joinable()) probeThread.join();
    EXPECT_EQ(probeFailures.load(), 0) << "the well-behaved client missed answers";
    EXPECT_GT(probeAnswers.load(), 0);
    EXPECT_LT(probeWorst.load(), std::chrono::duration_cast<std::chrono::microseconds>(answerBound).count())
        << "slowest answer to the well-behaved client (µs)";
    std::printf("probe: %d answers, slowest %.1f ms\n", probeAnswers.load(), probeWorst.load() / 1000.0);
    relay.reset();
  }

  std::size_t relayClients() {
    return onLoop(relay->loop, [this] { return relay->relay->clients().size(); });
  }

  std::unique_ptr<RelayThread> relay;
  std::thread probeThread;
  std::atomic<bool> stopProbe{false};
  std::atomic<int> probeFailures{0};
  std::atomic<int> probeAnswers{0};
  std::atomic<long> probeWorst{0};

 private:
  void probe() {
    loopback::Connection c("127.0.0.1", relay->port, "127.0.0.1");
    while (!stopProbe) {
      const auto start = Clock::now();
      c.sendAll(heartbeat);
      const auto answer = c.readAnswer(answerBound + std::chrono::seconds(1));
      const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
      if (!answer || *answer != answerOk)
        ++probeFailures;
      else
        ++probeAnswers;
      if (took > probeWorst) probeWorst = took;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

}  // namespace probed_relay
