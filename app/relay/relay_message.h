#pragma once
// RelayMessage: what one chunk of text asks the relay for, judged without
// building a JSON tree.
//
// A message is one JSON text holding an object; its "type" and "data"
// members must each be a text or null (a missing one counts as null), and a
// member that comes twice counts with its last value. The message is
// undecodable when the JSON parser rejects the text, when the text starts
// with a byte order mark or holds a NUL byte (the parser would skip the one
// and stop at the other), when the value is no object, or when either member
// is of another kind, whatever the type. What is accepted as JSON is
// exactly what the JSON library accepts.

#include <optional>
#include <string>
#include <string_view>

struct RelayMessage {
  enum class Kind {
    undecodable,  // see above; `failure` says why
    noType,       // "type" missing, null or empty
    handshake,
    heartbeat,
    barcode,
    other,  // a type the relay does not know
  };

  Kind kind = Kind::undecodable;
  // The "data" member as UTF-8; absent when it is missing or null.
  std::optional<std::string> data;
  // Why the message is undecodable, for the console.
  std::string failure;

  static RelayMessage judge(std::string_view text);
};
