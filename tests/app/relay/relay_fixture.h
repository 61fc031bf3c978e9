#pragma once
// A RelayService on a UI loop driven by the test's thread, with the address
// lookup answered by the test on a platform thread of its own, a recording
// keyboard, and clients that connect over loopback and collect the answers.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/messenger.h>
#include <plovren/platform_runner.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>

#include "relay/relay_service.h"
#include "service/recording_keyboard.h"
#include "event_signal.h"
#include "relay_service_probe.h"

// One client connection and everything it received.
struct Client {
  // The handlers refer to this object, so none may outlive it.
  ~Client() {
    if (socket) socket->destroy();
  }
  std::shared_ptr<plovren::Socket> socket;
  std::string received;
  std::size_t taken = 0;  // bytes of `received` already returned as answers
  bool ended = false;     // the relay closed the connection
};

struct RefreshSnapshot {
  bool running;
  std::optional<std::string> ipAddress;
  bool operator==(const RefreshSnapshot&) const = default;
};

class RelayFixture : public testing::Test {
 protected:
  RelayFixture() {
    messenger.set_method_handler(RelayService::addressLookupChannel,
                                 [this](const plovren::MethodCall& call, plovren::MethodResult result) {
                                   std::lock_guard lock(lookupMutex);
                                   if (call.method == RelayService::addressWatchMethod) {
                                     watches.push_back({call.arguments, std::move(result)});
                                     ui.post([this] { signal.notify(); });
                                     return;
                                   }
                                   if (call.method != RelayService::addressLookupMethod) {
                                     result.not_implemented();
                                     return;
                                   }
                                   ++lookups;
                                   if (lookupAnswer)
                                     result.success(*lookupAnswer);
                                   else
                                     result.error("no-address", "the test has no address to give");
                                 });
  }

  ~RelayFixture() override {
    service.reset();
    // Posted: run() clears an earlier stop(), and the thread may not have
    // reached run() yet.
    platform.post([this] { platform.stop(); });
    platformThread.join();
    // No call comes any more: the waits for an address change end, with an
    // answer the gone service does not act on, and the replies given last
    // are taken, so that no coroutine is left waiting for them.
    // A test that ran out of time left its body waiting on the loop, and
    // another turn would run its handlers on what is gone: not then.
    for (auto& watch : watches) watch.result.error("gone", "the test ended");
    watches.clear();
    if (!testing::Test::HasFailure())
      plovren::run_until_complete(ui, []() -> plovren::Task<void> { co_await plovren::next_turn(); });
  }

  void setLookupAnswer(std::optional<std::string> answer) {
    std::lock_guard lock(lookupMutex);
    lookupAnswer = std::move(answer);
  }

  // Waits for the service's next wait for an address change and answers it
  // as the plugin would once the network has changed: `address` is what the
  // lookup gives from then on. Returns the address the service said it knew.
  plovren::Task<nlohmann::json> changeAddress(std::optional<std::string> address) {
    co_await signal.until([this] {
      std::lock_guard lock(lookupMutex);
      return !watches.empty();
    });
    std::unique_lock lock(lookupMutex);
    auto watch = std::move(watches.front());
    watches.erase(watches.begin());
    lookupAnswer = address;
    lock.unlock();
    watch.result.success({{"address", address ? nlohmann::json(*address) : nlohmann::json(nullptr)}});
    co_return watch.arguments["address"];
  }

  void makeService(std::uint16_t port = 0) {
    RelayService::Options options;
    options.port = port;
    makeService(options);
  }
  void makeService(RelayService::Options options) {
    service = std::make_unique<RelayService>(
        messenger, typingKeyboard ? typingKeyboard : keyboard,
        [this](const std::string& text) {
          notices.push_back(text);
          signal.notify();
        },
        [this] {
          refreshes.push_back({service->running(), service->ipAddress()});
          signal.notify();
        },
        options);
    // Counts the chunks the service has dealt with, so that a test can send
    // the next one only after the previous one was read on its own (TCP
    // would otherwise be free to join them into one read).
    RelayServiceProbe::watchReads(*service, {}, [this] {
      ++chunksHandled;
      signal.notify();
    });
  }

  // Runs a test body on the UI loop, failing it after the time limit.
  template <class MakeTask>
  void run(MakeTask makeTask, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    plovren::run_until_complete(ui, makeTask, limit);
  }

  // Waits until the service listens, then connects to it.
  plovren::Task<void> connect(Client& client, std::string localAddress = {}) {
    co_await signal.until([this] { return service->serverSocket() != nullptr; });
    const auto listenerPort = service->serverSocket()->port();
    client.socket = co_await plovren::Socket::connect(*service->ipAddress(), listenerPort, localAddress);
    client.socket->listen(
        [this, &client](std::span<const std::uint8_t> bytes) {
          client.received.append(bytes.begin(), bytes.end());
          signal.notify();
        },
        [this, &client](const plovren::SocketError&) {
          client.ended = true;
          signal.notify();
        },
        [this, &client] {
          client.ended = true;
          signal.notify();
        });
  }

  // Writes one chunk and waits until the service has dealt with it.
  plovren::Task<void> send(Client& client, std::string chunk) {
    const auto before = chunksHandled;
    client.socket->write(chunk);
    co_await signal.until([this, before] { return chunksHandled > before; });
  }

  // The next answer on the connection. Answers carry no terminator; each is
  // one flat JSON object, so it ends at its first closing brace.
  plovren::Task<std::string> nextAnswer(Client& client) {
    co_await signal.until([&client] { return client.received.find('}', client.taken) != std::string::npos; });
    const auto end = client.received.find('}', client.taken) + 1;
    std::string answer = client.received.substr(client.taken, end - client.taken);
    client.taken = end;
    co_return answer;
  }

  plovren::QueuePlatformRunner platform;
  std::thread platformThread{[this] { platform.run(); }};
  plovren::EventLoop ui;
  plovren::Messenger messenger{ui, platform};
  std::mutex lookupMutex;
  std::optional<std::string> lookupAnswer = "127.0.0.1";
  std::atomic<int> lookups{0};  // getInternalAddress calls
  // The service's waits for an address change, held for changeAddress.
  struct Watch {
    nlohmann::json arguments;
    plovren::MethodResult result;
  };
  std::vector<Watch> watches;

  Signal signal;
  std::shared_ptr<RecordingKeyboard> keyboard = std::make_shared<RecordingKeyboard>();
  // The keyboard the service types with, when not `keyboard` itself.
  std::shared_ptr<KeyboardManager> typingKeyboard;
  std::vector<std::string> notices;
  std::vector<RefreshSnapshot> refreshes;
  std::unique_ptr<RelayService> service;
  std::size_t chunksHandled = 0;  // reads the service has dealt with
};

inline const std::string answerHello = R"({"code":0,"data":"HELLO"})";
inline const std::string answerOk = R"({"code":0,"data":"OK"})";
inline const std::string answerSuccess = R"({"code":0,"data":"SUCCESS"})";
inline const std::string answerNoData = R"({"code":101,"data":"message data is empty"})";
inline const std::string answerDataError = R"({"code":102,"data":"data error"})";
inline const std::string answerNoType = R"({"code":103,"data":"message type is empty"})";
inline const std::string answerKeysRefused = R"({"code":104,"data":"keys refused"})";
