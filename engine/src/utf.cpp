// UTF-8 and UTF-16: the streaming decoder (utf8_decoder.h) and the lenient
// whole-text conversions (utf.h) share one table of well-formed sequences and
// one pair of encoders.

#include "plovren/utf.h"

#include "plovren/utf8_decoder.h"

namespace plovren {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// What a byte that is not ASCII starts: how many continuation bytes follow,
// the value bits it carries and the range allowed for the first continuation
// byte. The ranges exclude overlong forms, surrogates and values above
// U+10FFFF (the well-formed table of the UTF-8 standard). `needed` is 0 for a
// byte that starts nothing: a continuation byte, C0, C1 or F5 to FF.
struct Lead {
  int needed = 0;
  char32_t bits = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
};

constexpr Lead lead_of(std::uint8_t byte) {
  Lead lead;
  if (byte >= 0xC2 && byte <= 0xDF) {
    lead.needed = 1;
    lead.bits = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    lead.needed = 2;
    lead.bits = byte & 0x0F;
    if (byte == 0xE0) lead.lower = 0xA0;
    if (byte == 0xED) lead.upper = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    lead.needed = 3;
    lead.bits = byte & 0x07;
    if (byte == 0xF0) lead.lower = 0x90;
    if (byte == 0xF4) lead.upper = 0x8F;
  }
  return lead;
}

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
    c -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

void append(std::u32string& text, char32_t c) { text.push_back(c); }

// A whole text, leniently: a well-formed character is decoded, anything else
// costs one U+FFFD for its first byte and decoding goes on with the next
// byte, so a cut or broken sequence shows as one replacement per byte.
template <class Text>
Text decode_lenient(std::string_view utf8) {
  Text text;
  text.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<std::uint8_t>(utf8[i]);
    if (byte < 0x80) {
      text.push_back(byte);
      ++i;
      continue;
    }
    const Lead lead = lead_of(byte);
    const auto needed = static_cast<std::size_t>(lead.needed);
    bool ok = needed > 0 && i + needed < utf8.size();
    char32_t c = lead.bits;
    for (std::size_t k = 1; ok && k <= needed; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      ok = next >= (k == 1 ? lead.lower : 0x80) && next <= (k == 1 ? lead.upper : 0xBF);
      c = (c << 6) | (next & 0x3F);
    }
    if (!ok) {
      append(text, kReplacement);
      ++i;
      continue;
    }
    append(text, c);
    i += needed + 1;
  }
  return text;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) { return decode_lenient<std::u16string>(utf8); }

std::u32string utf8_to_utf32(std::string_view utf8) { return decode_lenient<std::u32string>(utf8); }

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string text;
  text.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    append(text, c);
  }
  return text;
}

template <class Text>
Utf8Decoder::Result Utf8Decoder::run(std::span<const std::uint8_t> chunk, Text& text) {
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
      const Lead lead = lead_of(byte);
      if (lead.needed == 0) {
        text.resize(original_size);
        reset();
        return {Status::malformed, i};
      }
      needed_ = lead.needed;
      code_point_ = lead.bits;
      lower_ = lead.lower;
      upper_ = lead.upper;
      ++i;
      continue;
    }
    if (byte < lower_ || byte > upper_) {
      text.resize(original_size);
      reset();
      return {Status::malformed, i};
    }
    lower_ = 0x80;
    upper_ = 0xBF;
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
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
  text.reserve(utf8.size());
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
  const auto result = decoder.run(bytes, text);
  if (result.status == Status::malformed)
    throw Utf8Error("malformed UTF-8 at byte " + std::to_string(result.consumed), result.consumed);
  if (result.status == Status::needs_more) throw Utf8Error("UTF-8 text ends inside a character", utf8.size());
  return text;
}

}  // namespace plovren
