#include "relay/relay_service.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "relay/relay_message.h"

namespace {

// Notices shown to the user.
const std::string noticeNoAddress = "获取网络IP失败";
const std::string noticePortInUse = "启动失败，端口已被占用";
const std::string noticeStartFailed = "服务启动失败";

void printFailure(const char* what, const std::string& description) {
  std::fprintf(stderr, "%s: %s\n", what, description.c_str());
  std::fflush(stderr);
}

// The relay's answers as they go on the wire: a JSON object with "code"
// first, then "data", compact and without terminator; kept as bytes so that
// answering builds nothing.
constexpr std::string_view answerHello = R"({"code":0,"data":"HELLO"})";
constexpr std::string_view answerOk = R"({"code":0,"data":"OK"})";
constexpr std::string_view answerSuccess = R"({"code":0,"data":"SUCCESS"})";
constexpr std::string_view answerNoData = R"({"code":101,"data":"message data is empty"})";
constexpr std::string_view answerDataError = R"({"code":102,"data":"data error"})";
constexpr std::string_view answerNoType = R"({"code":103,"data":"message type is empty"})";

}  // namespace

RelayService::RelayService(plovren::Messenger& messenger, std::shared_ptr<KeyboardManager> keyboards,
                           NoticeCallback notice, RefreshCallback refresh)
    : RelayService(messenger, std::move(keyboards), std::move(notice), std::move(refresh), Options{}) {}

RelayService::RelayService(plovren::Messenger& messenger, std::shared_ptr<KeyboardManager> keyboards,
                           NoticeCallback notice, RefreshCallback refresh, Options options)
    : port(options.port),
      messenger_(messenger),
      notice_(std::move(notice)),
      refresh_(std::move(refresh)),
      typing_(TypingQueue::create(std::move(keyboards), options.typingPause, options.typingLimits)),
      outputLimit_(options.outputLimit),
      drainTime_(options.drainTime) {}

RelayService::~RelayService() {
  *alive_ = false;
  stopServer(false);
  finishTyping();
}

void RelayService::finishTyping() {
  const auto held = typing_->keysHeld();
  const auto report = typing_->finish(drainTime_);
  if (report.dropped == 0) return;
  const auto seconds = std::chrono::duration<double>(drainTime_).count();
  std::fprintf(
      stderr,
      "relay: %zu barcode(s) answered SUCCESS were not typed: the exit's %.1f s ran out (%zu keys were waiting)\n",
      report.dropped, seconds, held);
  std::fflush(stderr);
}

// ---- relay server ----

plovren::Task<std::optional<std::string>> RelayService::getIpAddress() {
  // Only the channel is used after the wait, so a lookup that answers after
  // the service is gone touches nothing of it.
  plovren::MethodChannel channel(messenger_, addressLookupChannel);
  try {
    const auto answer = co_await channel.invoke_method(addressLookupMethod);
    if (answer.is_null()) co_return std::nullopt;
    if (!answer.is_string()) throw std::runtime_error("the lookup answered " + answer.dump() + ", not a text");
    co_return answer.get<std::string>();
  } catch (const std::exception& e) {
    printFailure("Failed to get the IP address", e.what());
  }
  co_return std::nullopt;
}

plovren::Task<void> RelayService::initIpAddress() {
  const auto alive = alive_;
  auto found = co_await getIpAddress();
  if (!*alive) co_return;
  ipAddress_ = std::move(found);
  refresh_();
}

plovren::Task<void> RelayService::init() {
  const auto alive = alive_;
  co_await initIpAddress();
  if (!*alive) co_return;
  startServer().detach();
}

plovren::Task<void> RelayService::startServer() {
  if (starting_) co_return;
  starting_ = true;
  const auto alive = alive_;
  if (!ipAddress_ || ipAddress_->empty()) {
    auto found = co_await getIpAddress();
    if (!*alive) co_return;
    ipAddress_ = std::move(found);
  }
  if (!ipAddress_ || ipAddress_->empty()) {
    starting_ = false;
    notice_(noticeNoAddress);
    co_return;
  }
  bindServer(*ipAddress_).detach();
}

plovren::Task<void> RelayService::bindServer(std::string address) {
  const auto alive = alive_;
  std::optional<std::string> failure;
  try {
    auto listener = co_await plovren::ServerSocket::bind(address, port);
    if (!*alive) {
      // The owner went away while the bind was pending: nobody would ever
      // close this listener, and it would hold the port.
      listener->close();
      co_return;
    }
    starting_ = false;
    serverSocket_ = listener;
    serverSocket_->listen([this](std::shared_ptr<plovren::Socket> connection) { onConnection(std::move(connection)); });
    running_ = true;
    refresh_();
  } catch (const plovren::SocketError& e) {
    failure = e.os_code() == plovren::address_in_use_code() ? noticePortInUse : noticeStartFailed;
  } catch (const std::exception&) {
    failure = noticeStartFailed;
  }
  if (!failure || !*alive) co_return;
  starting_ = false;
  notice_(*failure);
  running_ = false;
  refresh_();
}

void RelayService::stopServer(bool refresh) {
  if (serverSocket_) {
    serverSocket_->close();
    serverSocket_.reset();
  }
  if (!clients_.empty()) {
    for (auto& [address, connection] : clients_) connection->destroy();
    clients_.clear();
  }
  running_ = false;
  if (refresh) refresh_();
}

void RelayService::onConnection(std::shared_ptr<plovren::Socket> connection) {
  const std::string key = connection->remote_address();
  if (const auto older = clients_.find(key); older != clients_.end()) older->second->destroy();
  clients_[key] = connection;
  // Answers are small; a client that does not read them should not have the
  // OS hold megabytes of them either (see outputLimit_ for the relay's part).
  connection->set_send_buffer(outputLimit_);
  // The map owns the connection; its handlers must not, or the two would
  // keep each other alive. A destroyed connection calls no handler again.
  // A connection that can bring nothing more (its peer closed it, or it
  // failed) is let go at once: kept, it would hold a descriptor and its read
  // buffer until its address came back, and enough of them lock everyone out.
  std::weak_ptr<plovren::Socket> weak = connection;
  auto decoder = std::make_shared<plovren::Utf8Decoder>();
  connection->listen(
      [this, weak, decoder](std::span<const std::uint8_t> chunk) {
        auto self = weak.lock();
        if (!self) return;
        if (readArrived_) readArrived_();
        onReceive(self, *decoder, chunk);
        if (readHandled_) readHandled_();
      },
      [this, weak](const plovren::SocketError&) {
        if (auto self = weak.lock()) dropConnection(*self);
      },
      [this, weak] {
        if (auto self = weak.lock()) dropConnection(*self);
      });
}

void RelayService::dropConnection(plovren::Socket& connection) {
  // The entry goes last: it may hold the only other reference.
  connection.destroy();
  const auto entry = clients_.find(connection.remote_address());
  if (entry != clients_.end() && entry->second.get() == &connection) clients_.erase(entry);
}

void RelayService::onReceive(const std::shared_ptr<plovren::Socket>& connection, plovren::Utf8Decoder& decoder,
                             std::span<const std::uint8_t> chunk) {
  // ASCII bytes with no character waiting to be completed decode to
  // themselves; such a chunk is its own text and needs no copy.
  if (!decoder.has_pending() && std::all_of(chunk.begin(), chunk.end(), [](std::uint8_t b) { return b < 0x80; })) {
    const std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    if (!text.empty()) onHandleMessage(connection, text);
    return;
  }
  // One buffer serves every read: a message never outlives its read.
  std::string& text = received_;
  text.clear();
  if (text.capacity() > keptReceiveCapacity) text.shrink_to_fit();
  const auto result = decoder.feed(chunk, text);
  if (result.status == plovren::Utf8Decoder::Status::malformed) {
    // Nobody waits on the decoding, so its failure is reported like any
    // failed step that nobody awaits; the connection stays as it is.
    plovren::report_unhandled_async_error(std::make_exception_ptr(plovren::Utf8Error(
        "malformed UTF-8 from " + connection->remote_address() + " at byte " + std::to_string(result.consumed),
        result.consumed)));
    return;
  }
  // A chunk that only started a character has no text yet.
  if (!text.empty()) onHandleMessage(connection, text);
}

// ---- relay protocol ----

void RelayService::onHandleMessage(const std::shared_ptr<plovren::Socket>& connection, std::string_view text) {
  if (text.empty()) return;
  try {
    auto message = RelayMessage::judge(text);
    switch (message.kind) {
      case RelayMessage::Kind::undecodable:
        answer(*connection, answerDataError);
        printFailure("Failed to decode a relay message", message.failure);
        break;
      case RelayMessage::Kind::noType:
        answer(*connection, answerNoType);
        break;
      case RelayMessage::Kind::handshake:
        answer(*connection, answerHello);
        break;
      case RelayMessage::Kind::heartbeat:
        answer(*connection, answerOk);
        break;
      case RelayMessage::Kind::barcode: {
        auto data = message.data ? plovren::Utf8Decoder::to_utf16(*message.data) : std::u16string();
        if (data.empty()) {
          answer(*connection, answerNoData);
        } else if (const auto refusal = typing_->refusal(data.size())) {
          // Not typed at all: no usable data as far as the client is concerned.
          answer(*connection, answerNoData);
          printFailure("Refused a barcode", *refusal);
        } else {
          // Typing starts here (the first key is pressed before this returns)
          // and goes on after the answer; nobody waits for it.
          sendKeyEvent(std::move(data)).detach();
          answer(*connection, answerSuccess);
        }
        break;
      }
      case RelayMessage::Kind::other:
        break;  // any other kind is ignored without an answer
    }
  } catch (const std::exception& e) {
    answer(*connection, answerDataError);
    printFailure("Failed to decode a relay message", e.what());
  } catch (...) {
    answer(*connection, answerDataError);
    printFailure("Failed to decode a relay message", "unknown failure");
  }
}

void RelayService::answer(plovren::Socket& connection, std::string_view bytes) {
  try {
    connection.write(bytes);
  } catch (const std::exception& e) {
    printFailure("Failed to write an answer", e.what());
  }
  // A client that does not read its answers would otherwise have the relay
  // keep every one of them for as long as it stays connected.
  if (connection.pending_bytes() > outputLimit_ && !connection.destroyed()) {
    printFailure("Closed a connection that does not read its answers",
                 connection.remote_address() + " left " + std::to_string(connection.pending_bytes()) +
                     " bytes unread, more than " + std::to_string(outputLimit_));
    dropConnection(connection);
  }
}

// ---- keystroke injector ----

plovren::Task<void> RelayService::sendKeyEvent(std::u16string data) { return typing_->type(std::move(data)); }
