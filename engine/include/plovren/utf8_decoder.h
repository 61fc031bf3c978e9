#pragma once
// Utf8Decoder: decodes a byte stream that arrives in chunks (a socket's reads)
// as UTF-8 text, one chunk at a time.
//
// The decoder is strict: overlong forms, encoded surrogates, values above
// U+10FFFF and stray or missing continuation bytes are malformed. A chunk
// that ends inside a character is not an error: the started bytes are kept
// and the character is completed by the next chunk, so a read boundary never
// splits a character in the text.
//
// feed() has a parser's contract. Its status says whether the chunk decoded
// completely, ended inside a character (needs more), or was malformed; a
// malformed chunk appends no text at all and drops any carried-over bytes, so
// that decoding starts afresh with the next chunk.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plovren {

// Bytes that are not UTF-8; offset() is where in the chunk the fault was seen.
class Utf8Error : public std::runtime_error {
 public:
  Utf8Error(const std::string& message, std::size_t offset) : std::runtime_error(message), offset_(offset) {}
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

class Utf8Decoder {
 public:
  enum class Status {
    complete,    // every byte decoded; nothing carried over
    needs_more,  // every byte taken; the chunk ended inside a character
    malformed,   // not UTF-8; no text was appended
  };

  struct Result {
    Status status;
    // Bytes of the chunk taken: all of them, or, when malformed, the ones
    // before the offending byte.
    std::size_t consumed;
  };

  // Decodes one chunk and appends its characters to `text`, as UTF-8 or as
  // UTF-16 code units.
  Result feed(std::span<const std::uint8_t> chunk, std::string& text);
  Result feed(std::span<const std::uint8_t> chunk, std::u16string& text);

  // The UTF-8 text of one chunk; throws Utf8Error when the chunk is malformed.
  std::string decode(std::span<const std::uint8_t> chunk);

  // True while the start of a character waits for its remaining bytes.
  bool has_pending() const { return needed_ != 0; }
  // Forgets carried-over bytes.
  void reset();

  // A whole UTF-8 text as UTF-16; throws Utf8Error when it is malformed or
  // ends inside a character.
  static std::u16string to_utf16(std::string_view utf8);

 private:
  template <class Text>
  Result run(std::span<const std::uint8_t> chunk, Text& text);

  char32_t code_point_ = 0;
  int needed_ = 0;             // continuation bytes still expected
  std::uint8_t lower_ = 0x80;  // range allowed for the next continuation byte
  std::uint8_t upper_ = 0xBF;
};

}  // namespace plovren
