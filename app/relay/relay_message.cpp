#include "relay/relay_message.h"

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

// The usual shape, a flat object of plain ASCII texts and nulls, is judged in
// one pass over the bytes. Everything else (escapes, other characters,
// numbers, nesting, anything malformed) goes through the JSON library's event
// parser, so what is accepted is exactly what the library accepts.

namespace {

// One of the two members as the message leaves it.
struct Member {
  enum class State { absent, text, wrongKind };
  State state = State::absent;  // null counts as absent
  std::string text;
  const char* kindName = "";  // for wrongKind
};

std::string wrongKindFailure(const char* name, const Member& member) {
  return std::string("member \"") + name + "\" is a " + member.kindName + ", not a text";
}

RelayMessage decide(Member& type, Member& data) {
  RelayMessage message;
  // Both members are checked before the kind, so a bad "data" fails every kind.
  if (type.state == Member::State::wrongKind) {
    message.failure = wrongKindFailure("type", type);
    return message;
  }
  if (data.state == Member::State::wrongKind) {
    message.failure = wrongKindFailure("data", data);
    return message;
  }
  if (data.state == Member::State::text) message.data = std::move(data.text);
  const std::string_view kind = type.text;
  if (type.state == Member::State::absent || kind.empty())
    message.kind = RelayMessage::Kind::noType;
  else if (kind == "HANDSHAKE")
    message.kind = RelayMessage::Kind::handshake;
  else if (kind == "HEARTBEAT")
    message.kind = RelayMessage::Kind::heartbeat;
  else if (kind == "BARCODE")
    message.kind = RelayMessage::Kind::barcode;
  else
    message.kind = RelayMessage::Kind::other;
  return message;
}

// ---- the one-pass path: a flat object of plain ASCII texts and nulls ----

class FlatScanner {
 public:
  explicit FlatScanner(std::string_view text) : text_(text) {}

  // False when the text is not of the simple shape (which says nothing about
  // whether it is JSON); the members are then of no use.
  bool scan(Member& type, Member& data) {
    skipSpace();
    if (!take('{')) return false;
    skipSpace();
    if (!take('}')) {
      for (;;) {
        std::string_view key, value;
        if (!plainText(key)) return false;
        skipSpace();
        if (!take(':')) return false;
        skipSpace();
        Member* member = key == "type" ? &type : key == "data" ? &data : nullptr;
        if (plainText(value)) {
          if (member) member->state = Member::State::text, member->text.assign(value);
        } else if (text_.substr(at_, 4) == "null") {
          at_ += 4;
          if (member) member->state = Member::State::absent, member->text.clear();
        } else {
          return false;
        }
        skipSpace();
        if (take('}')) break;
        if (!take(',')) return false;
        skipSpace();
      }
    }
    skipSpace();
    return at_ == text_.size();
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // A quoted text without escapes, control characters or non-ASCII bytes.
  bool plainText(std::string_view& into) {
    if (!take('"')) return false;
    const std::size_t start = at_;
    for (; at_ < text_.size(); ++at_) {
      const auto byte = static_cast<std::uint8_t>(text_[at_]);
      if (byte == '"') {
        into = text_.substr(start, at_ - start);
        ++at_;
        return true;
      }
      if (byte < 0x20 || byte >= 0x80 || byte == '\\') return false;
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// ---- the general path: the library's event parser ----

// Keeps the last value of each of the two members of the top-level object
// and ignores everything nested deeper.
class MemberCollector {
 public:
  using json = nlohmann::json;

  MemberCollector(Member& type, Member& data) : type_(type), data_(data) {}

  bool null() { return value(Member::State::absent, "null"); }
  bool boolean(bool) { return value(Member::State::wrongKind, "boolean"); }
  bool number_integer(json::number_integer_t) { return value(Member::State::wrongKind, "number"); }
  bool number_unsigned(json::number_unsigned_t) { return value(Member::State::wrongKind, "number"); }
  bool number_float(json::number_float_t, const json::string_t&) { return value(Member::State::wrongKind, "number"); }
  bool binary(json::binary_t&) { return value(Member::State::wrongKind, "binary"); }
  bool string(json::string_t& text) {
    if (depth_ == 1 && current_) current_->text = std::move(text);
    return value(Member::State::text, "string");
  }
  bool start_object(std::size_t) {
    value(Member::State::wrongKind, "object");
    if (depth_ == 0) topIsObject_ = true;
    ++depth_;
    return true;
  }
  bool key(json::string_t& name) {
    if (depth_ == 1) current_ = name == "type" ? &type_ : name == "data" ? &data_ : nullptr;
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) {
    value(Member::State::wrongKind, "array");
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    failure_ = error.what();
    return false;
  }

  bool topIsObject() const { return topIsObject_; }
  const char* topKind() const { return topKind_; }
  std::string& failure() { return failure_; }

 private:
  // A value begins: at the top it is the message, one level down a member's.
  bool value(Member::State state, const char* kindName) {
    if (depth_ == 0) topKind_ = kindName;
    if (depth_ == 1 && current_) {
      current_->state = state;
      current_->kindName = kindName;
      if (state != Member::State::text) current_->text.clear();
    }
    return true;
  }

  Member& type_;
  Member& data_;
  Member* current_ = nullptr;
  int depth_ = 0;
  bool topIsObject_ = false;
  const char* topKind_ = "";
  std::string failure_;
};

RelayMessage undecodable(std::string failure) {
  RelayMessage message;
  message.failure = std::move(failure);
  return message;
}

}  // namespace

RelayMessage RelayMessage::judge(std::string_view text) {
  // A byte order mark is a character, not white space, so a text that
  // starts with one is no JSON text (the parser would skip it silently).
  if (text.starts_with("\xEF\xBB\xBF")) return undecodable("the text starts with U+FEFF");
  // The parser takes a NUL byte for the end of its input and would judge
  // only what comes before it; the whole chunk is the message.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return undecodable("a NUL byte at " + std::to_string(nul));

  Member type, data;
  if (FlatScanner(text).scan(type, data)) return decide(type, data);

  type = {}, data = {};
  MemberCollector collector(type, data);
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &collector, nlohmann::json::input_format_t::json,
                                 /*strict=*/true, /*ignore_comments=*/false))
    return undecodable(std::move(collector.failure()));
  if (!collector.topIsObject())
    return undecodable(std::string("the message is a ") + collector.topKind() + ", not an object");
  return decide(type, data);
}
