#pragma once
// RelayFramer: cuts the byte stream of one connection into messages.
//
// TCP keeps no write boundaries: one read may hold several messages, a part
// of one, or a message and the start of the next. The framer follows the
// JSON grammar byte by byte (strings, escapes, UTF-8 inside strings, nesting,
// numbers and literals) and hands on every complete top-level object or
// array as one message text, in order; white space between messages is
// skipped. The judgement of a message (its members and kind) is left to
// RelayMessage: the framer only finds where a message ends.
//
// A message that is still valid so far when a read ends is held and joined
// with the following reads, up to Limits::maxMessage bytes. Faults:
// - bytes that cannot begin or continue a message (not JSON, not UTF-8, a
//   number or literal at the top) are a fault at once; the framer then looks
//   for the next '{' or '[' after the offending byte and goes on from there.
//   All faults of one feed() between two messages are reported once, so a
//   read of junk costs one answer, however long it is;
// - a message longer than the bound is a fault at once, its bytes are
//   dropped and the rest of it is passed over without being kept;
// - a message whose rest does not come is the owner's to time out: expire()
//   drops what is held.
// The framer holds at most maxMessage bytes plus the nesting of the message
// being passed over, itself bounded by maxMessage.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class RelayFramer {
 public:
  struct Limits {
    // The longest message held: a barcode of the typing queue's longest
    // text written with \uXXXX escapes (6 bytes a character) still fits.
    std::size_t maxMessage = 64 * 1024;
  };

  enum class Fault {
    malformed,  // bytes that no message can hold
    tooLong,    // a message past Limits::maxMessage
    timedOut,   // expire() dropped a message whose rest did not come
  };

  // What feed() finds, in stream order. The message text is valid only
  // during the call.
  struct Sink {
    std::function<void(std::string_view message)> message;
    std::function<void(Fault fault, std::string_view detail)> fault;
  };

  RelayFramer() = default;
  explicit RelayFramer(Limits limits) : limits_(limits) {}

  // Takes one read and reports the messages it completes and its faults.
  void feed(std::span<const std::uint8_t> bytes, const Sink& sink);
  // Drops a message whose rest has not come; true (and a timedOut fault for
  // the caller to answer) when bytes of one were held, false when there was
  // nothing, or only the tail of a message already answered as too long.
  bool expire();

  // True between the first byte of a message and its end.
  bool inMessage() const { return state_ != State::between; }
  // Counts the messages begun, so that a deadline can tell a new one.
  std::uint64_t messagesBegun() const { return begun_; }
  std::size_t heldBytes() const { return held_.size(); }
  // Memory the framer keeps, for the connection's bound.
  std::size_t capacity() const { return held_.capacity() + nesting_.capacity(); }

 private:
  enum class State : std::uint8_t {
    between,       // before a message
    value,         // a value must come (after ':' or ',' in an array)
    keyOrClose,    // after '{'
    key,           // after ',' in an object
    colon,         // after a key
    commaOrClose,  // after a value inside an object or array
    valueOrClose,  // after '['
    string,        // inside a string
    escape,        // after a backslash in a string
    unicode,       // inside \uXXXX
    literal,       // inside true, false or null
    number,        // inside a number
  };
  enum class Step { more, done, fault };

  Step step(std::uint8_t byte);
  Step beginValue(std::uint8_t byte);
  Step valueEnded();
  Step numberByte(std::uint8_t byte);
  Step stringByte(std::uint8_t byte);
  void reset();

  Limits limits_{};
  State state_ = State::between;
  bool stringIsKey_ = false;
  bool discarding_ = false;  // the rest of a message that was too long
  std::string held_;         // the message so far (empty while discarding)
  std::string nesting_;      // '{' and '[' still open
  std::size_t length_ = 0;   // bytes of the message in progress
  std::uint64_t begun_ = 0;
  // Inside a string: UTF-8 continuation bytes still expected and their range.
  int utf8Needed_ = 0;
  std::uint8_t utf8Lower_ = 0x80, utf8Upper_ = 0xBF;
  int hexLeft_ = 0;               // \uXXXX digits still expected
  std::string_view literalRest_;  // what a literal still needs
  std::uint8_t numberPart_ = 0;   // where in a number (see numberByte)
  std::string_view faultDetail_;
};
