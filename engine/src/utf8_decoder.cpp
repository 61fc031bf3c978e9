/*
 * Decodes UTF-8 that arrives in chunks, appending to UTF-8 or UTF-16 text. The public calls all go
 * through run, which keeps an unfinished character in the decoder's fields, so the next call can
 * complete a character split between chunks. A malformed byte takes back what the current call
 * appended and clears that state.
 */
#include "plovren/utf8_decoder.h"

namespace plovren {

namespace {

void append(std::string& text, char32_t c) {
  if (c < 0x80) {
    text.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (c >> 6)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (c >> 12)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (c >> 18)));
    text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void append(std::u16string& text, char32_t c) {
  if (c < 0x10000) {
    text.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give DE00.
    c -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

}  // namespace

template <class Text>
Utf8Decoder::Result Utf8Decoder::run(std::span<const std::uint8_t> chunk, Text& text) {
  // Malformed input cuts text back to this size, so what earlier calls appended stays.
  const std::size_t original_size = text.size();
  const std::size_t size = chunk.size();
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t byte = chunk[i];
    if (needed_ == 0) {
      if (byte < 0x80) {
        // Messages are mostly ASCII: copy the whole run at once.
        std::size_t end = i + 1;
        while (end < size && chunk[end] < 0x80) ++end;
        text.append(chunk.begin() + i, chunk.begin() + end);
        i = end;
        continue;
      }
      // The second byte's range excludes overlong forms, surrogates and
      // values above U+10FFFF (the well-formed table of the UTF-8 standard).
      lower_ = 0x80;
      upper_ = 0xBF;
      if (byte >= 0xC2 && byte <= 0xDF) {
        needed_ = 1;
        code_point_ = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        needed_ = 2;
        code_point_ = byte & 0x0F;
        // E0 80 80 would spell U+0000 in three bytes; from A0 on, the value is at least U+0800.
        if (byte == 0xE0) lower_ = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate.
        if (byte == 0xED) upper_ = 0x9F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        needed_ = 3;
        code_point_ = byte & 0x07;
        if (byte == 0xF0) lower_ = 0x90;
        // F4 90 80 80 would be 0x110000, just past the last code point.
        if (byte == 0xF4) upper_ = 0x8F;
      } else {
        text.resize(original_size);
        reset();
        return {Status::malformed, i};
      }
      ++i;
      continue;
    }
    // The index returned is that of the offending byte, not of its lead, which may lie in an
    // earlier chunk.
    if (byte < lower_ || byte > upper_) {
      text.resize(original_size);
      reset();
      return {Status::malformed, i};
    }
    // A narrowed range holds for the second byte only; later ones may be anything from 80 to BF.
    lower_ = 0x80;
    upper_ = 0xBF;
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    // Appending waits for the last byte, so text never ends in part of a character.
    if (--needed_ == 0) append(text, code_point_);
    ++i;
  }
  return {needed_ == 0 ? Status::complete : Status::needs_more, size};
}

Utf8Decoder::Result Utf8Decoder::feed(std::span<const std::uint8_t> chunk, std::string& text) {
  return run(chunk, text);
}

Utf8Decoder::Result Utf8Decoder::feed(std::span<const std::uint8_t> chunk, std::u16string& text) {
  return run(chunk, text);
}

// Returns the characters completed so far; an unfinished tail is no error and waits for the next
// call.
std::string Utf8Decoder::decode(std::span<const std::uint8_t> chunk) {
  std::string text;
  const auto result = run(chunk, text);
  if (result.status == Status::malformed)
    throw Utf8Error("malformed UTF-8 at byte " + std::to_string(result.consumed) + " of the chunk", result.consumed);
  return text;
}

void Utf8Decoder::reset() {
  code_point_ = 0;
  needed_ = 0;
  lower_ = 0x80;
  upper_ = 0xBF;
}

std::u16string Utf8Decoder::to_utf16(std::string_view utf8) {
  Utf8Decoder decoder;
  std::u16string text;
  // UTF-16 never needs more units than UTF-8 has bytes: four bytes make two units.
  text.reserve(utf8.size());
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
  const auto result = decoder.run(bytes, text);
  if (result.status == Status::malformed)
    throw Utf8Error("malformed UTF-8 at byte " + std::to_string(result.consumed), result.consumed);
  // The text is whole, so no later chunk could finish the character.
  if (result.status == Status::needs_more) throw Utf8Error("UTF-8 text ends inside a character", utf8.size());
  return text;
}

}  // namespace plovren
