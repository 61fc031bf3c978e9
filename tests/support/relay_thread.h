#pragma once
// A RelayService on an EventLoop thread of its own, listening on 127.0.0.1
// at a free port, with a recording keyboard: for load clients and
// robustness tests that talk to it over real loopback sockets from other
// threads. The address is given up front, so no lookup plugin is involved.

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/messenger.h>
#include <plovren/platform_runner.h>
#include <plovren/socket.h>

#include "relay/relay_service.h"
#include "service/recording_keyboard.h"
#include "relay_service_probe.h"

// Runs fn on a loop thread and waits for its value.
template <class Fn>
auto onLoop(plovren::EventLoop& loop, Fn fn) {
  std::packaged_task<decltype(fn())()> task(std::move(fn));
  auto result = task.get_future();
  loop.post([&task] { task(); });
  return result.get();
}

// The relay on its own thread, listening on 127.0.0.1 at a free port. The
// address is given up front, so no lookup plugin is involved.
class RelayThread {
 public:
  explicit RelayThread(std::chrono::nanoseconds pause = TypingQueue::defaultPause) {
    std::promise<std::uint16_t> bound;
    thread_ = std::thread([this, pause, &bound] {
      plovren::Messenger messenger{loop, platform_};
      RelayService::Options options;
      options.port = 0;
      options.typingPause = pause;
      relay = std::make_unique<RelayService>(
          messenger, keyboard, [](const std::string& text) { std::fprintf(stderr, "notice: %s\n", text.c_str()); },
          [this, &bound] {
            if (relay->serverSocket() && !announced_) {
              announced_ = true;
              bound.set_value(relay->serverSocket()->port());
            }
          },
          options);
      RelayServiceProbe::setAddress(*relay, "127.0.0.1");
      // Notes when each chunk reaches the relay, before anything is decoded.
      RelayServiceProbe::watchReads(*relay,
                                    [this] {
                                      if (recordArrivals) arrivals.push_back(std::chrono::steady_clock::now());
                                    },
                                    {});
      loop.post([this] { RelayServiceProbe::serveGivenAddress(*relay); });
      loop.run();
      relay.reset();
    });
    port = bound.get_future().get();
  }
  ~RelayThread() {
    loop.post([this] { loop.stop(); });
    thread_.join();
  }

  plovren::EventLoop loop;
  std::shared_ptr<RecordingKeyboard> keyboard = std::make_shared<RecordingKeyboard>();
  std::unique_ptr<RelayService> relay;
  // Off by default: under a flood the list would grow with every chunk.
  bool recordArrivals = false;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  std::uint16_t port = 0;

 private:
  plovren::QueuePlatformRunner platform_;  // never run: no lookups
  bool announced_ = false;
  std::thread thread_;
};
