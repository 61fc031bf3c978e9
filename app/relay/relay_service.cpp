#include "relay/relay_service.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include <plovren/console_line.h>
#include <plovren/event_loop.h>

#include "relay/bad_input_report.h"
#include "relay/relay_message.h"

namespace {

// Notices shown to the user.
const std::string noticeNoAddress = "获取网络IP失败";
const std::string noticePortInUse = "启动失败，端口已被占用";
const std::string noticeStartFailed = "服务启动失败";

// The toast when the system refused a barcode's key: what the shop can do
// about it shows in the reason.
std::string noticeKeysRefused(const KeyRefusal& why) {
  switch (why.cause) {
    case KeyRefusal::Cause::elevatedTarget:
      return "输入失败：目标程序以管理员身份运行";
    case KeyRefusal::Cause::otherDesktop:
      return "输入失败：电脑已锁定或正在显示系统提示";
    case KeyRefusal::Cause::ownWindow:
      return "输入失败：请先点击要输入的窗口";
    case KeyRefusal::Cause::unknown:
    case KeyRefusal::Cause::noKey:
      break;
  }
  return "输入失败：系统拒绝了键盘输入";
}

// Console lines never wait on the console: see plovren/console_line.h.
void printFailure(const char* what, const std::string& description) {
  plovren::write_console_line(std::string(what) + ": " + description);
}

void reportBadInput(BadInputReport* report, const std::string& line) {
  if (report)
    report->report(line);
  else
    plovren::write_console_line(line);
}

bool allAscii(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

bool hasDigit(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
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
constexpr std::string_view answerKeysRefused = R"({"code":104,"data":"keys refused"})";

}  // namespace

struct RelayService::ConnectionInput {
  ConnectionInput(std::string peer, RelayFramer::Limits limits) : framer(limits), badInput(std::move(peer)) {}
  ~ConnectionInput() { deadline.cancel(); }
  RelayFramer framer;
  BadInputReport badInput;
  plovren::TimerHandle deadline;
  std::uint64_t deadlineFor = 0;  // messagesBegun() of the message it is for
};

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
      drainTime_(options.drainTime),
      messageDeadline_(options.messageDeadline),
      framing_(options.framing),
      addressWatchLimit_(options.addressWatchLimit) {
  // The queue may outlive the service (a sequence keeps it); the destructor
  // takes the handler back before anything else.
  typing_->onRefused([this](const KeyRefusal& why) {
    if (notice_) notice_(noticeKeysRefused(why));
  });
}

RelayService::~RelayService() {
  *alive_ = false;
  // The exit's own typing reports refusals on the console only: the screen
  // that shows notices is going away.
  typing_->onRefused(nullptr);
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
  wanted_ = true;
  serve();
  watchAddress().detach();
}

plovren::Task<void> RelayService::startServer() {
  wanted_ = true;
  if (starting_) co_return;
  starting_ = true;
  const auto alive = alive_;
  // Afresh: the network may have changed since the address was last seen.
  auto found = co_await getIpAddress();
  if (!*alive) co_return;
  starting_ = false;
  if (found && found->empty()) found.reset();
  const bool changed = found != ipAddress_;
  ipAddress_ = std::move(found);
  if (!wanted_) {
    // Stopped again while the address was looked up.
    if (changed) refresh_();
    co_return;
  }
  if (!ipAddress_ && changed) refresh_();
  serve();
}

void RelayService::serve() {
  if (starting_ || serverSocket_) return;
  if (!ipAddress_ || ipAddress_->empty()) {
    notice_(noticeNoAddress);
    return;
  }
  starting_ = true;
  bindServer(*ipAddress_).detach();
}

plovren::Task<void> RelayService::watchAddress() {
  const auto alive = alive_;
  // Only the channel is used across the wait (see getIpAddress).
  plovren::MethodChannel channel(messenger_, addressLookupChannel);
  const std::string method = addressWatchMethod;
  for (;;) {
    nlohmann::json arguments = {{"address", ipAddress_ ? nlohmann::json(*ipAddress_) : nlohmann::json(nullptr)},
                                {"limitMs", addressWatchLimit_.count()}};
    nlohmann::json answer;
    try {
      answer = co_await channel.invoke_method(method, std::move(arguments));
    } catch (const std::exception& e) {
      if (*alive) printFailure("The address is no longer followed", e.what());
      co_return;
    }
    if (!*alive) co_return;
    if (!answer.is_object() || !answer.contains("address") ||
        !(answer["address"].is_null() || answer["address"].is_string())) {
      printFailure("The address is no longer followed", "the plugin answered " + answer.dump());
      co_return;
    }
    std::optional<std::string> address;
    if (answer["address"].is_string() && !answer["address"].get<std::string>().empty())
      address = answer["address"].get<std::string>();
    followAddress(std::move(address));
  }
}

void RelayService::followAddress(std::optional<std::string> address) {
  if (address == ipAddress_) return;
  const bool hadAddress = ipAddress_.has_value();
  ipAddress_ = std::move(address);
  // A scanner reaches the PC on the new address only: what was bound to the
  // old one goes, connections included. A bind still pending for the old
  // address sees the change when it completes and moves on.
  closeListener();
  refresh_();
  if (!wanted_) return;
  if (ipAddress_)
    serve();
  else if (hadAddress)
    notice_(noticeNoAddress);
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
    if (!wanted_ || address != ipAddress_) {
      // Stopped, or the address moved, while the bind was pending.
      listener->close();
      if (wanted_) serve();
      co_return;
    }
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
  if (wanted_ && address != ipAddress_) {
    // Failed on an address that is no longer the PC's: the current one counts.
    serve();
    co_return;
  }
  notice_(*failure);
  running_ = false;
  refresh_();
}

void RelayService::stopServer(bool refresh) {
  wanted_ = false;
  closeListener();
  if (refresh) refresh_();
}

void RelayService::closeListener() {
  if (serverSocket_) {
    serverSocket_->close();
    serverSocket_.reset();
  }
  if (!clients_.empty()) {
    for (auto& [address, connection] : clients_) connection->destroy();
    clients_.clear();
  }
  running_ = false;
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
  // The bytes it holds belong to it alone and go with it.
  std::weak_ptr<plovren::Socket> weak = connection;
  auto input = std::make_shared<ConnectionInput>(key, framing_);
  connection->listen(
      [this, weak, input](std::span<const std::uint8_t> chunk) {
        // The socket keeps this handler, and so `input`, until it returns,
        // even when an answer destroys the connection.
        auto self = weak.lock();
        if (!self) return;
        if (readArrived_) readArrived_();
        onReceive(self, input, chunk);
        if (readHandled_) readHandled_();
      },
      [this, weak](const plovren::SocketError&) {
        if (auto self = weak.lock()) dropConnection(*self);
      },
      [this, weak, input] {
        const auto self = weak.lock();
        if (!self) return;
        // A message cut short by the peer's close can never be finished; a
        // half-closed client still reads, so it is told.
        if (input->framer.expire()) {
          answer(*self, answerDataError);
          input->badInput.report(
              "Failed to decode a relay message: the peer closed the connection inside a message from " +
              self->remote_address());
        }
        if (!self->destroyed()) dropConnection(*self);
      });
}

void RelayService::dropConnection(plovren::Socket& connection) {
  // The entry goes last: it may hold the only other reference.
  connection.destroy();
  const auto entry = clients_.find(connection.remote_address());
  if (entry != clients_.end() && entry->second.get() == &connection) clients_.erase(entry);
}

void RelayService::onReceive(const std::shared_ptr<plovren::Socket>& connection,
                             const std::shared_ptr<ConnectionInput>& input, std::span<const std::uint8_t> chunk) {
  try {
    // The usual read, one whole message of ASCII with nothing held before
    // it, is its own text: judged in place, with no copy and no framing.
    if (!input->framer.inMessage() && allAscii(chunk)) {
      const std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      if (text.empty()) return;
      auto message = RelayMessage::judge(text);
      if (message.kind != RelayMessage::Kind::undecodable) {
        respond(*connection, message, &input->badInput);
        return;
      }
    }
    // Anything else is cut into messages, each answered in order: several
    // in one read, a message whose rest comes with later reads, junk
    // around them.
    const RelayFramer::Sink sink{[&](std::string_view text) {
                                   if (connection->destroyed()) return;
                                   auto message = RelayMessage::judge(text);
                                   respond(*connection, message, &input->badInput);
                                 },
                                 [&](RelayFramer::Fault, std::string_view detail) {
                                   if (connection->destroyed()) return;
                                   answer(*connection, answerDataError);
                                   input->badInput.report("Failed to decode a relay message: " + std::string(detail) +
                                                          " from " + connection->remote_address());
                                 }};
    input->framer.feed(chunk, sink);
    if (!connection->destroyed()) watchDeadline(connection, input);
  } catch (const std::exception& e) {
    // Out of memory, say: what was held goes, the connection stays.
    input->framer.expire();
    if (connection->destroyed()) return;
    answer(*connection, answerDataError);
    input->badInput.report(std::string("Failed to decode a relay message: ") + e.what());
  }
}

void RelayService::watchDeadline(const std::shared_ptr<plovren::Socket>& connection,
                                 const std::shared_ptr<ConnectionInput>& input) {
  if (!input->framer.inMessage()) {
    input->deadline.cancel();
    return;
  }
  // The deadline is the message's: it runs from the read that began it.
  if (input->deadline.pending() && input->deadlineFor == input->framer.messagesBegun()) return;
  input->deadline.cancel();
  input->deadlineFor = input->framer.messagesBegun();
  std::weak_ptr<plovren::Socket> weakConnection = connection;
  std::weak_ptr<ConnectionInput> weakInput = input;
  input->deadline =
      plovren::EventLoop::current().call_later(messageDeadline_, [this, alive = alive_, weakConnection, weakInput] {
        if (!*alive) return;
        const auto self = weakConnection.lock();
        const auto held = weakInput.lock();
        if (!self || !held || self->destroyed() || !held->framer.expire()) return;
        answer(*self, answerDataError);
        held->badInput.report("Failed to decode a relay message: the rest of a message did not come in time from " +
                              self->remote_address());
      });
}

// ---- relay protocol ----

void RelayService::onHandleMessage(const std::shared_ptr<plovren::Socket>& connection, std::string_view text) {
  if (text.empty()) return;
  try {
    auto message = RelayMessage::judge(text);
    respond(*connection, message, nullptr);
  } catch (const std::exception& e) {
    answer(*connection, answerDataError);
    printFailure("Failed to decode a relay message", e.what());
  }
}

void RelayService::respond(plovren::Socket& connection, RelayMessage& message, BadInputReport* report) {
  try {
    switch (message.kind) {
      case RelayMessage::Kind::undecodable:
        answer(connection, answerDataError);
        reportBadInput(report, "Failed to decode a relay message: " + message.failure);
        break;
      case RelayMessage::Kind::noType:
        answer(connection, answerNoType);
        break;
      case RelayMessage::Kind::handshake:
        answer(connection, answerHello);
        break;
      case RelayMessage::Kind::heartbeat:
        answer(connection, answerOk);
        break;
      case RelayMessage::Kind::barcode: {
        auto data = message.data ? plovren::Utf8Decoder::to_utf16(*message.data) : std::u16string();
        if (data.empty()) {
          answer(connection, answerNoData);
        } else if (!hasDigit(data)) {
          // Nothing to type: a lone Enter would confirm whatever is open in
          // the focused window on the word of a message that carried nothing.
          answer(connection, answerNoData);
          reportBadInput(report,
                         "Refused a barcode: none of its " + std::to_string(data.size()) + " characters is a digit");
        } else if (const auto refusal = typing_->refusal(data.size())) {
          // Not typed at all: no usable data as far as the client is concerned.
          answer(connection, answerNoData);
          printFailure("Refused a barcode", *refusal);
        } else {
          // Typing starts here and goes on after the answer; nobody waits for
          // it. When nothing else is typing, the first key is pressed before
          // type() returns, and SUCCESS means the system took it: a refused
          // first key (a program run as administrator in front, a locked
          // screen) is answered 104 and the barcode is not typed at all. A
          // barcode waiting behind another is answered SUCCESS on being
          // queued; a refusal later on is told by a notice and the console.
          auto first = TypingQueue::FirstKey::none;
          auto typing = typing_->type(std::move(data), &first);
          typing.detach();
          answer(connection, first == TypingQueue::FirstKey::refused ? answerKeysRefused : answerSuccess);
        }
        break;
      }
      case RelayMessage::Kind::other:
        break;  // any other kind is ignored without an answer
    }
  } catch (const std::exception& e) {
    answer(connection, answerDataError);
    reportBadInput(report, std::string("Failed to decode a relay message: ") + e.what());
  } catch (...) {
    answer(connection, answerDataError);
    reportBadInput(report, "Failed to decode a relay message: unknown failure");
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
