// Bytes a client sends, cut into reads, go through the relay exactly as they
// would from a socket: the connection's framing, the message decoding, the
// answers and the typing into a recording keyboard. Checks that nothing
// escapes, every answer is one of the protocol's answers, the answers other
// than 102 are those of the messages the framer finds in the whole stream at
// once (so the cuts change nothing but how junk is counted), and that the
// keys typed are digits and Enters, pressed and released in pairs, with one
// Enter per accepted barcode.
//
// It also judges the whole stream, every read and every message found as one
// text with RelayMessage (the relay's one-pass and event-parser decision)
// and with the JSON library's full parser into a tree, and requires the same
// verdict and the same data from both, whatever the bytes.
//
// Input layout: byte 0 = number of cut points n (mod 8), then n bytes that
// place the cuts, then the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/messenger.h>
#include <plovren/platform_runner.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>
#include <plovren/utf8_decoder.h>

#include <nlohmann/json.hpp>

#include "chunked_input.h"
#include "relay/relay_framer.h"
#include "relay/relay_message.h"
#include "relay/relay_service.h"
#include "relay_service_probe.h"
#include "service/recording_keyboard.h"

namespace {

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// A connection that keeps what the relay writes.
class FakeConnection : public plovren::Socket {
 public:
  const std::string& remote_address() const override { return address_; }
  std::uint16_t remote_port() const override { return 50000; }
  std::uint16_t local_port() const override { return 22222; }
  void listen(DataHandler on_data, ErrorHandler, DoneHandler) override { on_data_ = std::move(on_data); }
  void deliver(std::span<const std::uint8_t> bytes) {
    if (on_data_ && !destroyed_) on_data_(bytes);
  }
  void write(std::span<const std::uint8_t> bytes) override { written.append(bytes.begin(), bytes.end()); }
  void destroy() override { destroyed_ = true; }
  bool destroyed() const override { return destroyed_; }
  std::size_t pending_bytes() const override { return 0; }
  std::string written;

 private:
  std::string address_ = "127.0.0.1";
  bool destroyed_ = false;
  DataHandler on_data_;
};

struct World {
  World() {
    RelayService::Options options;
    options.port = 0;
    options.typingPause = std::chrono::nanoseconds(0);
    relay = std::make_unique<RelayService>(
        messenger, keyboard, [](const std::string&) {}, [] {}, options);
  }
  plovren::EventLoop loop;
  plovren::QueuePlatformRunner platform;  // never run: nothing looks an address up
  plovren::Messenger messenger{loop, platform};
  std::shared_ptr<RecordingKeyboard> keyboard = std::make_shared<RecordingKeyboard>();
  std::unique_ptr<RelayService> relay;
};

// The decision as a tree-building parse makes it: the reference that the
// relay's own judgement must match.
RelayMessage judgeWithTree(std::string_view text) {
  RelayMessage verdict;
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) return verdict;
  nlohmann::json message;
  try {
    message = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception&) {
    return verdict;
  }
  if (!message.is_object()) return verdict;
  std::optional<std::string> type, data;
  for (auto [name, into] : {std::pair{"type", &type}, std::pair{"data", &data}}) {
    const auto member = message.find(name);
    if (member == message.end() || member->is_null()) continue;
    if (!member->is_string()) return verdict;
    *into = member->get<std::string>();
  }
  verdict.data = data;
  if (!type || type->empty())
    verdict.kind = RelayMessage::Kind::noType;
  else if (*type == "HANDSHAKE")
    verdict.kind = RelayMessage::Kind::handshake;
  else if (*type == "HEARTBEAT")
    verdict.kind = RelayMessage::Kind::heartbeat;
  else if (*type == "BARCODE")
    verdict.kind = RelayMessage::Kind::barcode;
  else
    verdict.kind = RelayMessage::Kind::other;
  return verdict;
}

void crossCheck(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const RelayMessage own = RelayMessage::judge(text);
  const RelayMessage tree = judgeWithTree(text);
  check(own.kind == tree.kind, "the relay's judgement and the full parser's differ");
  if (own.kind == RelayMessage::Kind::undecodable)
    check(!own.failure.empty(), "an undecodable message without a reason");
  else
    check(own.data == tree.data, "the relay's data and the full parser's differ");
}

const std::set<std::string> knownAnswers = {
    R"({"code":0,"data":"HELLO"})",        R"({"code":0,"data":"OK"})",
    R"({"code":0,"data":"SUCCESS"})",      R"({"code":101,"data":"message data is empty"})",
    R"({"code":102,"data":"data error"})", R"({"code":103,"data":"message type is empty"})",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;  // one loop for the whole run, as in the product
  if (size == 0) return 0;
  const ChunkedInput input = splitIntoReads(data, size, 8);
  const auto& stream = input.stream;
  const auto& cuts = input.cuts;
  crossCheck(stream);
  for (std::size_t c = 0; c + 1 < cuts.size(); ++c) crossCheck(stream.subspan(cuts[c], cuts[c + 1] - cuts[c]));

  // What the answers other than 102 must be: those of the messages that
  // the framer finds in the whole stream, read at once.
  std::vector<std::string> expected;
  std::size_t expectedSuccesses = 0;
  RelayFramer whole;
  std::vector<std::string> wholeMessages;
  whole.feed(stream, {[&](std::string_view text) { wholeMessages.emplace_back(text); },
                      [](RelayFramer::Fault, std::string_view) {}});
  for (const auto& text : wholeMessages) {
    crossCheck({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    const auto message = RelayMessage::judge(text);
    const auto utf16 = message.data ? plovren::Utf8Decoder::to_utf16(*message.data) : std::u16string();
    const bool digits = std::any_of(utf16.begin(), utf16.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    switch (message.kind) {
      case RelayMessage::Kind::undecodable:
      case RelayMessage::Kind::other:
        break;
      case RelayMessage::Kind::noType:
        expected.push_back(R"({"code":103,"data":"message type is empty"})");
        break;
      case RelayMessage::Kind::handshake:
        expected.push_back(R"({"code":0,"data":"HELLO"})");
        break;
      case RelayMessage::Kind::heartbeat:
        expected.push_back(R"({"code":0,"data":"OK"})");
        break;
      case RelayMessage::Kind::barcode:
        // Fuzz streams stay far below the typing queue's bounds.
        expected.push_back(digits ? R"({"code":0,"data":"SUCCESS"})"
                                  : R"({"code":101,"data":"message data is empty"})");
        expectedSuccesses += digits;
        break;
    }
  }
  // The cut stream gives the framer the same messages.
  RelayFramer cut;
  std::vector<std::string> cutMessages;
  for (std::size_t c = 0; c + 1 < cuts.size(); ++c)
    cut.feed(
        stream.subspan(cuts[c], cuts[c + 1] - cuts[c]),
        {[&](std::string_view text) { cutMessages.emplace_back(text); }, [](RelayFramer::Fault, std::string_view) {}});
  check(cutMessages == wholeMessages, "the reads' cuts changed the messages found");

  auto connection = std::make_shared<FakeConnection>();
  RelayServiceProbe::accept(*world.relay, connection);
  // Typing needs the loop (its pauses are timers), so the reads are handed
  // over from inside it, and the loop runs until a sentinel text queued after
  // them has been typed: every barcode before it is finished by then.
  plovren::run_until_complete(
      world.loop,
      [&]() -> plovren::Task<void> {
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c)
          connection->deliver(stream.subspan(cuts[c], cuts[c + 1] - cuts[c]));
        co_await world.relay->sendKeyEvent(u"-");
      },
      std::chrono::seconds(20));
  check(!connection->destroyed(), "a message closed the connection");
  // Answers carry no terminator; each is one flat object ending at its brace.
  std::vector<std::string> answered;
  std::size_t successes = 0;
  for (std::size_t at = 0; at < connection->written.size();) {
    const auto end = connection->written.find('}', at);
    check(end != std::string::npos, "an answer cut short");
    const std::string answer = connection->written.substr(at, end + 1 - at);
    check(knownAnswers.contains(answer), "an answer that is not one of the protocol's");
    if (answer != R"({"code":102,"data":"data error"})") answered.push_back(answer);
    if (answer == R"({"code":0,"data":"SUCCESS"})") ++successes;
    at = end + 1;
  }
  check(answered == expected, "the answers differ from those of the messages in the stream");
  check(successes == expectedSuccesses, "accepted barcodes differ");

  const auto& events = world.keyboard->events();
  check(events.size() % 2 == 0, "a key pressed without its release");
  std::size_t enters = 0;
  for (std::size_t i = 0; i < events.size(); i += 2) {
    check(events[i].direction == RecordingKeyboard::Direction::down &&
              events[i + 1].direction == RecordingKeyboard::Direction::up && events[i].key == events[i + 1].key,
          "press and release out of pairs");
    const auto key = static_cast<std::uint16_t>(events[i].key);
    check(key == 0x0D || (key >= 0x30 && key <= 0x39), "a key that is neither a digit nor Enter");
    if (key == 0x0D) ++enters;
  }
  check(!events.empty() && events.back().key == VirtualKey::VK_RETURN, "the sentinel's Enter is missing");
  check(enters == successes + 1, "accepted barcodes and Enters differ");
  world.keyboard->clear();
  return 0;
}
