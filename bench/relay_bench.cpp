// relay_bench: what one message costs the relay, and how fast the UTF-8
// decoder runs.
//
// The onHandleMessage figures are per message on a real loopback
// connection, including the answer's write and, for BARCODE, the whole
// typing sequence into a recording keyboard with the 20 ms pauses set to
// zero (so the figure is the CPU cost of the keys and their timers, not the
// pauses). Messages go in batches of 64, each run on the loop until the
// client has received every answer and the keyboard has seen every key, so
// nothing piles up between batches.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <plovren/event_loop.h>
#include <plovren/messenger.h>
#include <plovren/platform_runner.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>
#include <plovren/utf8_decoder.h>

#include "relay/relay_service.h"
#include "service/recording_keyboard.h"
#include "event_signal.h"

using plovren::Task;

namespace {

constexpr int batch = 64;

// A relay service and one loopback connection to hand it messages on.
struct RelayBench {
  RelayBench() {
    RelayService::Options options;
    options.typingPause = std::chrono::nanoseconds(0);
    service = std::make_unique<RelayService>(
        messenger, keyboard, [](const std::string&) {}, [] {}, options);
    plovren::run_until_complete(loop, [this]() -> Task<void> {
      listener = co_await plovren::ServerSocket::bind("127.0.0.1", 0);
      listener->listen([this](std::shared_ptr<plovren::Socket> accepted) {
        connection = accepted;
        signal.notify();
      });
      client = co_await plovren::Socket::connect("127.0.0.1", listener->port());
      client->listen([this](std::span<const std::uint8_t> bytes) {
        received += bytes.size();
        signal.notify();
      });
      co_await signal.until([this] { return connection != nullptr; });
    });
  }

  ~RelayBench() {
    client->destroy();
    connection->destroy();
    listener->close();
    service.reset();
  }

  // Hands the service `batch` messages from inside the loop (typing needs
  // its timers), then runs the loop until all their answers have arrived
  // and the keyboard has seen all their keys.
  void run(benchmark::State& state, const std::string& message, std::size_t answerSize, std::size_t keyEvents) {
    while (state.KeepRunningBatch(batch)) {
      plovren::run_until_complete(loop, [&]() -> Task<void> {
        for (int i = 0; i < batch; ++i) service->onHandleMessage(connection, message);
        expected += answerSize * batch;
        co_await keyboard->waitForEvents(keyEvents * batch);
        co_await signal.until([&] { return received >= expected; });
      });
      keyboard->clear();
    }
    state.SetItemsProcessed(state.iterations());
  }

  plovren::EventLoop loop;
  plovren::QueuePlatformRunner platform;  // no lookups here: never run
  plovren::Messenger messenger{loop, platform};
  std::shared_ptr<RecordingKeyboard> keyboard = std::make_shared<RecordingKeyboard>();
  std::unique_ptr<RelayService> service;
  std::shared_ptr<plovren::ServerSocket> listener;
  std::shared_ptr<plovren::Socket> connection;
  std::shared_ptr<plovren::Socket> client;
  Signal signal;
  std::size_t received = 0;
  std::size_t expected = 0;
};

void OnHandleMessageHandshake(benchmark::State& state) {
  RelayBench bench;
  bench.run(state, R"({"type":"HANDSHAKE"})", 25, 0);
}
BENCHMARK(OnHandleMessageHandshake);

void OnHandleMessageHeartbeat(benchmark::State& state) {
  RelayBench bench;
  bench.run(state, R"({"type":"HEARTBEAT","data":null})", 22, 0);
}
BENCHMARK(OnHandleMessageHeartbeat);

void OnHandleMessageBarcode13Digits(benchmark::State& state) {
  RelayBench bench;
  // 13 digits and Enter, each a press and a release.
  bench.run(state, R"({"type":"BARCODE","data":"4006381333931"})", 27, 2 * 14);
}
BENCHMARK(OnHandleMessageBarcode13Digits);

void DecodeChunk(benchmark::State& state, const std::string& text) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  plovren::Utf8Decoder decoder;
  std::string out;
  for (auto _ : state) {
    out.clear();
    auto result = decoder.feed(bytes, out);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Utf8DecoderMessage(benchmark::State& state) { DecodeChunk(state, R"({"type":"BARCODE","data":"4006381333931"})"); }
BENCHMARK(Utf8DecoderMessage);

void Utf8DecoderMixed4KiB(benchmark::State& state) {
  std::string text;
  while (text.size() < 4096) text += "条码 barcode 4006381333931 — 😀 ";
  DecodeChunk(state, text);
}
BENCHMARK(Utf8DecoderMixed4KiB);

}  // namespace

BENCHMARK_MAIN();
