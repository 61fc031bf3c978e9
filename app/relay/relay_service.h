#pragma once
// RelayService: the network-to-keyboard relay of the service screen.
//
// It looks up the PC's IPv4 address through the address-lookup channel,
// listens on that address and port 22222 and follows it: when the network
// comes, goes or changes, the listener and every connection on the old
// address are closed and, unless the user stopped the service, a listener
// on the new address takes their place (see watchAddress). It keeps one connection per client
// address, cuts what each connection sends into messages (RelayFramer),
// answers every message it understands with a small JSON status object and
// types barcodes through its KeyboardManager. Its two outputs are callbacks: a notice (a short text
// for the user) and a refresh (what state() shows has changed).
//
// Everything runs on the UI thread's EventLoop; nothing here locks. The
// service screen's state carries one RelayService for its whole life and
// destroys it on disposal, which stops the server; operations that are still
// waiting (a lookup, a bind) find the service gone and clean up after
// themselves.
//
// No client can exhaust it:
// - a connection whose peer closed it, or whose stream failed, is destroyed
//   at once and leaves clients() (unless a newer one from its address has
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
//   through console lines that do not wait on a full pipe (where the system
//   can tell, see plovren/console_line.h).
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
#include "relay/relay_message.h"
#include "service/keyboard_manager.h"
#include "service/typing_queue.h"

class BadInputReport;

class RelayService final {
 public:
  using NoticeCallback = std::function<void(const std::string& text)>;
  using RefreshCallback = std::function<void()>;
  // One open connection per client IP address, in the order the addresses
  // were first seen.
  using Clients = nlohmann::ordered_map<std::string, std::shared_ptr<plovren::Socket>>;

  // The channel and methods of the address-lookup plugin.
  static constexpr const char* addressLookupChannel = "plovren/address_lookup";
  static constexpr const char* addressLookupMethod = "getInternalAddress";
  static constexpr const char* addressWatchMethod = "waitForAddressChange";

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
    // The longest one wait for an address change may take before it is
    // asked again (the plugin looks the address up once at its end).
    std::chrono::milliseconds addressWatchLimit = std::chrono::seconds(30);
  };

  // What the service screen shows.
  struct State {
    bool running;
    std::optional<std::string> ipAddress;
    std::uint16_t port;
  };

  RelayService(plovren::Messenger& messenger, std::shared_ptr<KeyboardManager> keyboardManager, NoticeCallback notice,
               RefreshCallback refresh);
  RelayService(plovren::Messenger& messenger, std::shared_ptr<KeyboardManager> keyboardManager, NoticeCallback notice,
               RefreshCallback refresh, Options options);
  // Stops the server without a refresh and ends the typing (see above).
  ~RelayService();
  RelayService(const RelayService&) = delete;
  RelayService& operator=(const RelayService&) = delete;

  // ---- what the service screen uses: its state, start and stop ----

  State state() const { return {running_, ipAddress_, port}; }
  // initIpAddress, then requests the listener on that address (a notice
  // where there is none) and starts following the address (watchAddress),
  // without waiting for either.
  plovren::Task<void> init();
  // The Start button: looks the address up afresh, then requests the
  // listener and finishes; the bind's outcome is handled when it comes (a
  // refresh, or a notice). A start while an earlier one is still looking up
  // or binding is ignored, so there is never a second bind for the same
  // port. From here on a new address is served by itself.
  plovren::Task<void> startServer();
  // The Stop button: closes the listener, destroys every connection and sets
  // running false; refreshes when asked to. The service stays stopped
  // whatever the network does, while the address it shows still follows.
  void stopServer(bool refresh);

  // ---- relay server ----

  // Asks the address-lookup plugin for the PC's internal address; absent
  // (after a console report) when the query fails in any way.
  plovren::Task<std::optional<std::string>> getIpAddress();
  // ipAddress ← the lookup's result, then a refresh.
  plovren::Task<void> initIpAddress();
  // Asks the plugin, again and again, for the address once it differs from
  // ipAddress and the network has settled, and follows it: on a new address
  // the old listener and connections go and a new listener is requested
  // (unless the user stopped the service); when the address is gone the
  // service stops, with one notice, and waits. Ends when the service is
  // gone, or with a console report when the plugin cannot follow.
  plovren::Task<void> watchAddress();

  // ---- relay protocol ----

  // Decodes one text as one message, answers it and, for a barcode, starts
  // typing it. Never lets a failure escape; an answer that cannot be
  // written is reported on the console.
  void onHandleMessage(const std::shared_ptr<plovren::Socket>& connection, std::string_view text);

  // ---- keystroke injector ----

  // Types the digits of `data` and an Enter (see TypingQueue). Runs up to
  // its first pause before it returns; nobody needs to wait for the task.
  plovren::Task<void> sendKeyEvent(std::u16string data);

  // ---- state, read-only ----

  // The listener while there is one.
  const std::shared_ptr<plovren::ServerSocket>& serverSocket() const { return serverSocket_; }
  // True from a successful bind until the stop.
  bool running() const { return running_; }
  // The looked-up address; absent before the lookup and after a failed one.
  const std::optional<std::string>& ipAddress() const { return ipAddress_; }
  // A connection leaves when it is replaced, when its peer closes it or it
  // fails, when it is closed for unread answers, or on stop.
  const Clients& clients() const { return clients_; }
  const std::uint16_t port;

 private:
  // Reaches into the read path and the address for tests
  // (tests/support/relay_service_probe.h); the product never uses it.
  friend class RelayServiceProbe;

  plovren::Task<void> bindServer(std::string address);
  // Requests the listener on ipAddress unless one is bound or pending; the
  // no-address notice where there is none.
  void serve();
  // The address the plugin now gives: see watchAddress.
  void followAddress(std::optional<std::string> address);
  // Closes the listener and destroys every connection.
  void closeListener();
  // Accept handler: keeps the newest connection of each client address.
  void onConnection(std::shared_ptr<plovren::Socket> connection);
  // Destroys a connection and removes its entry if the entry still holds it.
  void dropConnection(plovren::Socket& connection);
  // What a connection has sent and not yet made a message of.
  struct ConnectionInput;
  // One chunk a connection delivered: cut into messages, each answered.
  void onReceive(const std::shared_ptr<plovren::Socket>& connection, const std::shared_ptr<ConnectionInput>& input,
                 std::span<const std::uint8_t> chunk);
  // Answers a judged message; bad input goes to `report`, or straight to
  // the console without one.
  void respond(plovren::Socket& connection, RelayMessage& message, BadInputReport* report);
  // Starts, keeps or stops the deadline of a message held across reads.
  void watchDeadline(const std::shared_ptr<plovren::Socket>& connection, const std::shared_ptr<ConnectionInput>& input);
  void answer(plovren::Socket& connection, std::string_view bytes);
  void finishTyping();

  std::shared_ptr<plovren::ServerSocket> serverSocket_;
  bool running_ = false;
  std::optional<std::string> ipAddress_;
  Clients clients_;
  plovren::Messenger& messenger_;
  NoticeCallback notice_;
  RefreshCallback refresh_;
  std::shared_ptr<TypingQueue> typing_;
  const std::size_t outputLimit_;
  const std::chrono::nanoseconds drainTime_;
  const std::chrono::nanoseconds messageDeadline_;
  const RelayFramer::Limits framing_;
  bool starting_ = false;  // from a start request until its bind's outcome
  // The user's choice: serve (from init or Start) or not (after Stop).
  bool wanted_ = false;
  const std::chrono::milliseconds addressWatchLimit_;
  // Set through the test seam only: told before and after each read.
  std::function<void()> readArrived_;
  std::function<void()> readHandled_;
  // Cleared by the destructor; async steps check it when they resume.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
