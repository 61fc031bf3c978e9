// Feeds the input to the chunked UTF-8 decoder in pieces and compares every
// chunk's status, consumed count and text (both as UTF-8 and as UTF-16) with
// a plain reference decoder written from the well-formed byte table, so that
// a character split at any read boundary must decode exactly like the whole.
//
// Input layout: byte 0 = number of cut points n (mod 16), then n bytes that
// place the cuts, then the stream itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <plovren/utf8_decoder.h>

#include "chunked_input.h"

namespace {

using plovren::Utf8Decoder;

// The reference: decodes bytes [0, size) of one stream. `error` is the
// offset of the first byte that cannot continue a well-formed sequence;
// `pending` says the stream stops inside a character.
struct Reference {
  std::u32string codePoints;
  std::optional<std::size_t> error;
  bool pending = false;
};

Reference referenceDecode(std::span<const std::uint8_t> bytes) {
  Reference out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    int more = 0;
    std::uint8_t lower = 0x80, upper = 0xBF;
    char32_t value = 0;
    if (lead <= 0x7F) {
      out.codePoints.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, value = lead & 0x0F;
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, value = lead & 0x07;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    } else {
      out.error = i;
      return out;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < more; ++k, ++j) {
      if (j == bytes.size()) {
        out.pending = true;
        return out;
      }
      const std::uint8_t byte = bytes[j];
      if (byte < lower || byte > upper) {
        out.error = j;
        return out;
      }
      lower = 0x80, upper = 0xBF;
      value = (value << 6) | (byte & 0x3F);
    }
    out.codePoints.push_back(value);
    i = j;
  }
  return out;
}

void appendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& text, char32_t c) {
  if (c < 0x10000) {
    text += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    text += static_cast<char16_t>(0xD800 | (c >> 10));
    text += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ChunkedInput input = splitIntoReads(data, size, 16);
  const auto& stream = input.stream;
  const auto& cuts = input.cuts;

  Utf8Decoder narrow;
  Utf8Decoder wide;
  std::size_t streamStart = 0;  // where decoding last started afresh
  std::string narrowText;       // text of the current fresh stream so far
  std::u16string wideText;
  for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
    const std::size_t from = cuts[c], to = cuts[c + 1];
    const auto chunk = stream.subspan(from, to - from);
    std::string narrowOut = "kept";  // the decoder appends; this prefix must survive
    std::u16string wideOut = u"kept";
    const auto a = narrow.feed(chunk, narrowOut);
    const auto b = wide.feed(chunk, wideOut);
    check(a.status == b.status && a.consumed == b.consumed);
    check(narrowOut.starts_with("kept") && wideOut.starts_with(u"kept"));

    const auto reference = referenceDecode(stream.subspan(streamStart, to - streamStart));
    if (reference.error) {
      // Earlier chunks of this stream passed, so the fault lies in this one.
      check(streamStart + *reference.error >= from);
      check(a.status == Utf8Decoder::Status::malformed);
      check(a.consumed == streamStart + *reference.error - from);
      check(narrowOut == "kept" && wideOut == u"kept");
      check(!narrow.has_pending() && !wide.has_pending());
      streamStart = to;
      narrowText.clear();
      wideText.clear();
      continue;
    }
    check(a.status == (reference.pending ? Utf8Decoder::Status::needs_more : Utf8Decoder::Status::complete));
    check(a.consumed == chunk.size());
    check(narrow.has_pending() == reference.pending);
    narrowText += narrowOut.substr(4);
    wideText += wideOut.substr(4);
    std::string expectedNarrow;
    std::u16string expectedWide;
    for (char32_t cp : reference.codePoints) appendUtf8(expectedNarrow, cp), appendUtf16(expectedWide, cp);
    check(narrowText == expectedNarrow && wideText == expectedWide);
  }

  // The one-shot forms agree with the reference on the whole stream.
  const auto whole = referenceDecode(stream);
  const std::string_view view(reinterpret_cast<const char*>(stream.data()), stream.size());
  try {
    const auto utf16 = Utf8Decoder::to_utf16(view);
    check(!whole.error && !whole.pending);
    std::u16string expected;
    for (char32_t cp : whole.codePoints) appendUtf16(expected, cp);
    check(utf16 == expected);
  } catch (const plovren::Utf8Error&) {
    check(whole.error || whole.pending);
  }
  return 0;
}
