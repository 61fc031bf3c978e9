#pragma once
// RelayService: the network-to-keyboard relay of the service screen.
//
// It looks up the PC's IPv4 address through the address-lookup channel,
// listens on that address and port 22222, keeps one connection per client
// address, decodes what each connection sends as UTF-8, answers every message
// it understands with a small JSON status object and types barcodes through
// its KeyboardManager. Its two outputs are callbacks: a notice (a short text
// for the user) and a refresh (the owner should show the fields again).
//
// Everything runs on the UI thread's EventLoop; nothing here locks. The
// service screen's state carries one RelayService for its whole life and
// destroys it on disposal, which stops the server; operations that are still
// waiting (a lookup, a bind) find the service gone and clean up after
// themselves.
//
// No client can exhaust it:
// - a connection whose peer closed it, or whose stream failed, is destroyed
//   at once and leaves `clients` (unless a newer one from its address has
//   already taken its place);
// - a connection whose unsent answers pass Options::outputLimit (a client
//   that does not read them) is closed, and its memory goes back;
// - a barcode that the typing queue's bounds do not admit (too long, or too
//   much typing already waiting) is answered 101 and typed not at all;
// - the bytes of a message are joined across reads up to Options::framing
//   (a message past it is answered 102 and dropped) and for at most
//   Options::messageDeadline (then 102); bytes that no message can hold
//   (junk, invalid UTF-8, a NUL byte) are answered 102, once per read;
// - bad input is reported on the console at a bounded rate per connection,
//   and no console write ever holds the relay up.
//
// The destructor is the program's exit path: it stops listening and drops
// every connection, lets the barcode being typed finish with its Enter,
// types the barcodes already answered SUCCESS while Options::drainTime lasts
// and reports on the console those it had to drop. It blocks while it types.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <plovren/messenger.h>
#include <plovren/socket.h>
#include <plovren/task.h>
#include <plovren/utf8_decoder.h>

#include "relay/relay_framer.h"
#include "routes/relay_message.h"
#include "service/keyboard_manager.h"
#include "service/typing_queue.h"

class BadInputReport;

class RelayService {
 public:
  using NoticeCallback = std::function<void(const std::string& text)>;
  using RefreshCallback = std::function<void()>;

  // The channel and method of the address-lookup plugin.
  static constexpr const char* addressLookupChannel = "plovren/address_lookup";
  static constexpr const char* addressLookupMethod = "getInternalAddress";

  struct Options {
    std::uint16_t port = 22222;
    // The pause after every typed digit; benchmarks shorten it.
    std::chrono::nanoseconds typingPause = TypingQueue::defaultPause;
    // The bounds of the typing queue.
    TypingQueue::Limits typingLimits{};
    // Unsent answer bytes one connection may have queued before it is closed.
    std::size_t outputLimit = 64 * 1024;
    // How long the exit may go on typing barcodes that were waiting.
    std::chrono::nanoseconds drainTime = std::chrono::seconds(3);
    // How long the rest of a message that a read left unfinished may take.
    std::chrono::nanoseconds messageDeadline = std::chrono::seconds(2);
    // The longest message joined from several reads.
    RelayFramer::Limits framing{};
  };

  RelayService(plovren::Messenger& messenger, std::shared_ptr<KeyboardManager> keyboardManager, NoticeCallback notice,
               RefreshCallback refresh);
  RelayService(plovren::Messenger& messenger, std::shared_ptr<KeyboardManager> keyboardManager, NoticeCallback notice,
               RefreshCallback refresh, Options options);
  // Stops the server without a refresh and ends the typing (see above).
  virtual ~RelayService();
  RelayService(const RelayService&) = delete;
  RelayService& operator=(const RelayService&) = delete;

  // ---- relay server ----

  // Asks the address-lookup plugin for the PC's internal address; absent
  // (after a console report) when the query fails in any way.
  plovren::Task<std::optional<std::string>> getIpAddress();
  // ipAddress ← the lookup's result, then a refresh.
  plovren::Task<void> initIpAddress();
  // initIpAddress, then starts startServer without waiting for it.
  plovren::Task<void> init();
  // Looks the address up again if there is none, then requests the listener
  // and finishes; the bind's outcome is handled when it comes. A start while
  // an earlier one is still looking up or binding is ignored, so there is
  // never a second bind for the same port.
  plovren::Task<void> startServer();
  // Closes the listener, destroys every connection and sets running false.
  void stopServer(bool refresh);

  // ---- relay protocol ----

  // Decodes one text as one message, answers it and, for a barcode, starts
  // typing it. Never lets a failure escape.
  void onHandleMessage(const std::shared_ptr<plovren::Socket>& connection, std::string_view text);
  // The answer object: "code" first, then "data".
  static nlohmann::ordered_json buildResponse(int code, const std::string& data);
  // Writes the answer as compact UTF-8 JSON without terminator; a failed
  // write is reported on the console and otherwise ignored.
  static void sendResponse(plovren::Socket& connection, const nlohmann::ordered_json& answer);

  // ---- keystroke injector ----

  // Types the digits of `data` and an Enter (see TypingQueue). Runs up to
  // its first pause before it returns; nobody needs to wait for the task.
  plovren::Task<void> sendKeyEvent(std::u16string data);

  // ---- fields ----
  std::shared_ptr<plovren::ServerSocket> serverSocket;
  bool running = false;
  std::shared_ptr<KeyboardManager> keyboardManager;
  const std::uint16_t port;
  std::optional<std::string> ipAddress;
  // One open connection per client IP address, in the order the addresses
  // were first seen; a connection leaves when it is replaced, when its peer
  // closes it or it fails, when it is closed for unread answers, or on stop.
  nlohmann::ordered_map<std::string, std::shared_ptr<plovren::Socket>> clients;

 protected:
  // Accept handler: keeps the newest connection of each client address.
  void onConnection(std::shared_ptr<plovren::Socket> connection);
  // Destroys a connection and removes its entry if the entry still holds it.
  void dropConnection(plovren::Socket& connection);
  // What a connection has sent and not yet made a message of.
  struct ConnectionInput;
  // One chunk a connection delivered: cut into messages, each answered.
  // Virtual so that tests can tell when a chunk has been dealt with.
  virtual void onReceive(const std::shared_ptr<plovren::Socket>& connection,
                         const std::shared_ptr<ConnectionInput>& input, std::span<const std::uint8_t> chunk);

 private:
  plovren::Task<void> bindServer(std::string address);
  // Answers a judged message; bad input goes to `report`, or straight to
  // the console without one.
  void respond(plovren::Socket& connection, RelayMessage& message, BadInputReport* report);
  // Starts, keeps or stops the deadline of a message held across reads.
  void watchDeadline(const std::shared_ptr<plovren::Socket>& connection, const std::shared_ptr<ConnectionInput>& input);
  void answer(plovren::Socket& connection, int code, std::string_view data);
  void finishTyping();

  plovren::Messenger& messenger_;
  NoticeCallback notice_;
  RefreshCallback refresh_;
  std::shared_ptr<TypingQueue> typing_;
  const std::size_t outputLimit_;
  const std::chrono::nanoseconds drainTime_;
  const std::chrono::nanoseconds messageDeadline_;
  const RelayFramer::Limits framing_;
  bool starting_ = false;  // from a start request until its bind's outcome
  // Cleared by the destructor; async steps check it when they resume.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
