/*
 * Finds message ends in a byte stream by running a JSON state machine that survives from one
 * feed() to the next, so reads must arrive in stream order. feed() passes each byte of a message
 * to step(), which dispatches on state_ and leaves values, strings and numbers to their own
 * helpers. nesting_ records the open brackets, and the message is done when the last one closes. A
 * message within one read is handed to the sink straight from that read; one that spans reads is
 * joined in held_. Completion, a grammar fault and expire() all go through reset().
 */
#include "relay/relay_framer.h"

namespace {

bool isSpace(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }
bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
bool isHex(std::uint8_t byte) { return isDigit(byte) || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F'); }

// Where the next message may begin: the next '{' or '[' from `from` on.
std::size_t nextOpening(std::span<const std::uint8_t> bytes, std::size_t from) {
  while (from < bytes.size() && bytes[from] != '{' && bytes[from] != '[') ++from;
  return from;
}

// The view borrows the read's bytes, so whatever must outlast feed() is copied into held_.
std::string_view textOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Parts of a number, in the order of its grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
enum NumberPart : std::uint8_t {
  afterMinus,
  afterZero,
  inInteger,
  afterPoint,
  inFraction,
  afterE,
  afterExponentSign,
  inExponent,
};

// Buffers up to this capacity are kept by reset(), so ordinary split messages do not allocate
// afresh each time.
constexpr std::size_t keptCapacity = 4096;

}  // namespace

void RelayFramer::feed(std::span<const std::uint8_t> bytes, const Sink& sink) {
  // One report for all the faults between two messages of this read.
  bool faulted = false;
  const auto report = [&](Fault fault, std::string_view detail) {
    if (!faulted) sink.fault(fault, detail);
    faulted = true;
  };
  std::size_t start = 0;  // where the message in progress begins in this read
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (state_ == State::between) {
      if (isSpace(byte)) continue;
      if (byte != '{' && byte != '[') {
        report(Fault::malformed, "bytes outside a message");
        // The loop's ++at then lands on the opening itself. With no opening left, at becomes size
        // - 1 and the loop ends.
        at = nextOpening(bytes, at + 1) - 1;
        continue;
      }
      ++begun_;
      start = at;
      length_ = 0;
    }
    // A message of exactly maxMessage bytes passes; the next byte makes it too long. Discarded
    // bytes still go through step(), because only the grammar tells where the message ends.
    if (++length_ > limits_.maxMessage && !discarding_) {
      report(Fault::tooLong, "a message longer than the relay takes");
      discarding_ = true;
      held_.clear();
    }
    const Step next = step(byte);
    if (next == Step::more) continue;
    if (next == Step::done) {
      if (!discarding_) {
        // For a message begun in an earlier read, start is still 0, so the tail covers this read
        // from its first byte.
        const auto tail = bytes.subspan(start, at + 1 - start);
        if (held_.empty()) {
          sink.message(textOf(tail));
        } else {
          held_.append(textOf(tail));
          sink.message(held_);
        }
      }
      reset();
      // A finished message, even a discarded one, allows a new report: "x{}y" in one read gives
      // two faults, "x y" only one.
      faulted = false;
      continue;
    }
    report(Fault::malformed, faultDetail_);
    reset();
    // The search starts after the offending byte, so in "{[1]" the '[' that broke the object is
    // not tried as a new message.
    at = nextOpening(bytes, at + 1) - 1;
  }
  // The length check has already run for these bytes, so held_ cannot grow past maxMessage here.
  if (inMessage() && !discarding_) held_.append(textOf(bytes.subspan(start)));
}

bool RelayFramer::expire() {
  if (!inMessage()) return false;
  // Must be read before reset(), which clears discarding_.
  const bool held = !discarding_;
  reset();
  return held;
}

// length_ is left alone because feed() zeroes it at the next opening, and begun_ because it counts
// over the whole connection.
void RelayFramer::reset() {
  state_ = State::between;
  discarding_ = false;
  utf8Needed_ = 0;
  utf8Lower_ = 0x80, utf8Upper_ = 0xBF;
  hexLeft_ = 0;
  held_.clear();
  nesting_.clear();
  // A long message leaves no large buffer behind on an idle connection.
  if (held_.capacity() > keptCapacity) std::string().swap(held_);
  if (nesting_.capacity() > keptCapacity) std::string().swap(nesting_);
}

RelayFramer::Step RelayFramer::step(std::uint8_t byte) {
  switch (state_) {
    // feed() lets only '{' or '[' through in this state, so nesting_ is never empty while a later
    // state looks at its back.
    case State::between:
    case State::value:
      return beginValue(byte);
    // Closing is accepted only here, directly after '{'. After a comma the state is key, so
    // {"a":1,} is a fault.
    case State::keyOrClose:
      if (byte == '}') {
        nesting_.pop_back();
        return valueEnded();
      }
      [[fallthrough]];
    case State::key:
      if (isSpace(byte)) return Step::more;
      if (byte != '"') break;
      state_ = State::string;
      stringIsKey_ = true;
      return Step::more;
    case State::colon:
      if (isSpace(byte)) return Step::more;
      if (byte != ':') break;
      state_ = State::value;
      return Step::more;
    case State::commaOrClose:
      if (isSpace(byte)) return Step::more;
      if (byte == ',') {
        // The innermost open bracket decides whether a comma leads to another key or another
        // value.
        state_ = nesting_.back() == '{' ? State::key : State::value;
        return Step::more;
      }
      if ((byte == '}' && nesting_.back() == '{') || (byte == ']' && nesting_.back() == '[')) {
        nesting_.pop_back();
        return valueEnded();
      }
      break;
    case State::valueOrClose:
      // "[1,]" is a fault because the comma leads to State::value, where ']' begins nothing. White
      // space leaves this state unchanged, so "[ ]" still closes.
      if (byte == ']') {
        nesting_.pop_back();
        return valueEnded();
      }
      return beginValue(byte);
    case State::string:
      return stringByte(byte);
    case State::escape:
      if (byte == 'u') {
        state_ = State::unicode;
        hexLeft_ = 4;
        return Step::more;
      }
      if (byte != '"' && byte != '\\' && byte != '/' && byte != 'b' && byte != 'f' && byte != 'n' && byte != 'r' &&
          byte != 't')
        break;
      state_ = State::string;
      return Step::more;
    case State::unicode:
      if (!isHex(byte)) break;
      if (--hexLeft_ == 0) state_ = State::string;
      return Step::more;
    case State::literal:
      // literalRest_ is never empty here, since its last byte moves the state on through
      // valueEnded().
      if (byte != static_cast<std::uint8_t>(literalRest_.front())) break;
      literalRest_.remove_prefix(1);
      return literalRest_.empty() ? valueEnded() : Step::more;
    case State::number:
      return numberByte(byte);
  }
  faultDetail_ = "not JSON";
  return Step::fault;
}

RelayFramer::Step RelayFramer::beginValue(std::uint8_t byte) {
  if (isSpace(byte)) return Step::more;
  // The nesting of a message being passed over is not bounded by its bytes.
  if ((byte == '{' || byte == '[') && nesting_.size() >= limits_.maxMessage) {
    faultDetail_ = "a message nested too deep";
    return Step::fault;
  }
  switch (byte) {
    case '{':
      nesting_.push_back('{');
      state_ = State::keyOrClose;
      return Step::more;
    case '[':
      nesting_.push_back('[');
      state_ = State::valueOrClose;
      return Step::more;
    case '"':
      state_ = State::string;
      stringIsKey_ = false;
      return Step::more;
    case 't':
      literalRest_ = "rue";
      break;
    case 'f':
      literalRest_ = "alse";
      break;
    case 'n':
      literalRest_ = "ull";
      break;
    case '-':
      numberPart_ = afterMinus;
      state_ = State::number;
      return Step::more;
    default:
      if (!isDigit(byte)) {
        faultDetail_ = "not JSON";
        return Step::fault;
      }
      numberPart_ = byte == '0' ? afterZero : inInteger;
      state_ = State::number;
      return Step::more;
  }
  state_ = State::literal;
  return Step::more;
}

// A value inside a message has ended; the message ends with its outermost.
RelayFramer::Step RelayFramer::valueEnded() {
  // Only a closing bracket can empty nesting_, so a text, number or literal never completes a
  // message.
  if (nesting_.empty()) return Step::done;
  state_ = State::commaOrClose;
  return Step::more;
}

RelayFramer::Step RelayFramer::numberByte(std::uint8_t byte) {
  const bool digit = isDigit(byte);
  const bool exponent = byte == 'e' || byte == 'E';
  switch (numberPart_) {
    case afterMinus:
      if (!digit) break;
      numberPart_ = byte == '0' ? afterZero : inInteger;
      return Step::more;
    case afterZero:
    case inInteger:
      if (digit && numberPart_ == inInteger) return Step::more;
      if (byte == '.') {
        numberPart_ = afterPoint;
        return Step::more;
      }
      if (exponent) {
        numberPart_ = afterE;
        return Step::more;
      }
      if (digit) break;  // a leading zero is followed by no digit
      state_ = State::commaOrClose;
      // A number has no closing byte of its own, so the byte after it is judged again as a
      // separator. In "[12]" the ']' ends 12, then closes the array. The state must change first,
      // or step() would come straight back here.
      return step(byte);
    case afterPoint:
      // A point needs at least one digit after it, so "[1.]" is a fault.
      if (!digit) break;
      numberPart_ = inFraction;
      return Step::more;
    case inFraction:
      if (digit) return Step::more;
      if (exponent) {
        numberPart_ = afterE;
        return Step::more;
      }
      state_ = State::commaOrClose;
      return step(byte);
    case afterE:
      if (byte == '+' || byte == '-') {
        numberPart_ = afterExponentSign;
        return Step::more;
      }
      [[fallthrough]];
    case afterExponentSign:
      if (!digit) break;
      numberPart_ = inExponent;
      return Step::more;
    case inExponent:
      // Like an integer or a fraction, an exponent may end here, and its terminator goes back to
      // step().
      if (digit) return Step::more;
      state_ = State::commaOrClose;
      return step(byte);
  }
  faultDetail_ = "not JSON";
  return Step::fault;
}

RelayFramer::Step RelayFramer::stringByte(std::uint8_t byte) {
  // Checked before the quote and backslash, so a '"' in the middle of a character is malformed and
  // does not end the string.
  if (utf8Needed_ > 0) {
    if (byte < utf8Lower_ || byte > utf8Upper_) {
      faultDetail_ = "malformed UTF-8";
      return Step::fault;
    }
    --utf8Needed_;
    // The narrowed range holds for the first continuation byte only: after E0 the next must be A0
    // to BF, the one after that 80 to BF.
    utf8Lower_ = 0x80, utf8Upper_ = 0xBF;
    return Step::more;
  }
  if (byte == '"') {
    if (!stringIsKey_) return valueEnded();
    state_ = State::colon;
    return Step::more;
  }
  if (byte == '\\') {
    state_ = State::escape;
    return Step::more;
  }
  if (byte < 0x20) {
    faultDetail_ = "a control character in a text";
    return Step::fault;
  }
  if (byte < 0x80) return Step::more;
  // The lead byte says how many continuation bytes follow and, for the
  // first of them, the range that keeps out overlong forms, surrogates and
  // values above U+10FFFF.
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Needed_ = 2;
    if (byte == 0xE0) utf8Lower_ = 0xA0;
    if (byte == 0xED) utf8Upper_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Needed_ = 3;
    if (byte == 0xF0) utf8Lower_ = 0x90;
    if (byte == 0xF4) utf8Upper_ = 0x8F;
  } else {
    faultDetail_ = "malformed UTF-8";
    return Step::fault;
  }
  return Step::more;
}
