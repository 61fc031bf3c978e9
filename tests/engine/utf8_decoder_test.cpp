// The streaming UTF-8 decoder: a table of inputs, each also split across
// chunks at the places listed, with the text and status of every chunk.

#include "plovren/utf8_decoder.h"

#include <gtest/gtest.h>

using plovren::Utf8Decoder;
using Status = Utf8Decoder::Status;

namespace {

struct Step {
  std::string text;  // what this chunk appends
  Status status;
};

struct DecoderCase {
  const char* name;
  std::string input;
  // Ascending byte offsets. For the four bytes of "中a", {1, 2} gives chunks of one, one and two
  // bytes.
  std::vector<std::size_t> cuts;  // chunk boundaries within the input
  std::vector<Step> steps;        // one per chunk
};

// The span only points into `text`, so the characters must outlive its use.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A malformed chunk yields no text at all, not even the valid letters before the fault: "a\x80"
// gives "". A chunk that merely ends inside a character still yields what was complete, so
// "ab\xE4\xB8" gives "ab". Some literals are split so that a following letter is not read as part
// of a hex escape.
const std::vector<DecoderCase> decoderCases = {
    {"ASCII", R"({"type":"HEARTBEAT"})", {}, {{R"({"type":"HEARTBEAT"})", Status::complete}}},
    {"two, three and four bytes", "é中😀", {}, {{"é中😀", Status::complete}}},
    {"two-byte character split", "xé", {2}, {{"x", Status::needs_more}, {"é", Status::complete}}},
    {"three-byte character split twice",
     "中a",
     {1, 2},
     {{"", Status::needs_more}, {"", Status::needs_more}, {"中a", Status::complete}}},
    {"four-byte character split", "a😀b", {3}, {{"a", Status::needs_more}, {"😀b", Status::complete}}},
    {"highest code point", "\xF4\x8F\xBF\xBF", {}, {{"\xF4\x8F\xBF\xBF", Status::complete}}},
    {"ends inside a character", "ab\xE4\xB8", {}, {{"ab", Status::needs_more}}},
    {"stray continuation byte", "a\x80", {}, {{"", Status::malformed}}},
    {"invalid lead bytes", "\xFF", {}, {{"", Status::malformed}}},
    {"overlong two-byte form", "\xC0\xAF", {}, {{"", Status::malformed}}},
    {"overlong three-byte form", "\xE0\x80\xAF", {}, {{"", Status::malformed}}},
    {"overlong four-byte form", "\xF0\x80\x80\xAF", {}, {{"", Status::malformed}}},
    {"encoded surrogate", "\xED\xA0\x80", {}, {{"", Status::malformed}}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {}, {{"", Status::malformed}}},
    {"character cut short by ASCII",
     "\xE4\xB8"
     "a",
     {},
     {{"", Status::malformed}}},
    // A fault found in the next chunk drops the carried bytes; only that
    // chunk yields nothing, and decoding starts afresh after it.
    {"fault in the chunk that completes a character",
     "ok\xE4\xB8"
     "a"
     "next",
     {4, 5},
     {{"ok", Status::needs_more}, {"", Status::malformed}, {"next", Status::complete}}},
    {"malformed chunk between good ones",
     "one"
     "\xFE"
     "two",
     {3, 4},
     {{"one", Status::complete}, {"", Status::malformed}, {"two", Status::complete}}},
};

}  // namespace

TEST(Utf8Decoder, DecodesChunkByChunk) {
  for (const auto& c : decoderCases) {
    SCOPED_TRACE(c.name);
    // Has to stop the test on a mismatch, because the loop below pairs steps with cuts by index,
    // the last step taking the rest of the input.
    ASSERT_EQ(c.steps.size(), c.cuts.size() + 1);
    // One decoder serves all chunks of a case, since it carries the unfinished bytes from one feed
    // to the next.
    Utf8Decoder decoder;
    std::size_t from = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // For "xé" with a cut at 2, the chunks are bytes 0 to 2, which end after the first byte of
      // é, and 2 to 3.
      const std::size_t to = i < c.cuts.size() ? c.cuts[i] : c.input.size();
      std::string text = "kept:";  // what came before must stay untouched
      const auto result = decoder.feed(bytes(std::string_view(c.input).substr(from, to - from)), text);
      EXPECT_EQ(text, "kept:" + c.steps[i].text) << "chunk " << i;
      EXPECT_EQ(result.status, c.steps[i].status) << "chunk " << i;
      // For malformed input `consumed` tells where the fault lies, so it need not equal the
      // chunk's length.
      if (result.status != Status::malformed) {
        EXPECT_EQ(result.consumed, to - from);
      }
      // Bytes are held back exactly when more are needed; after a fault nothing may linger to
      // spoil the next chunk.
      EXPECT_EQ(decoder.has_pending(), result.status == Status::needs_more);
      from = to;
    }
  }
}

TEST(Utf8Decoder, ReportsWhereTheFaultIs) {
  Utf8Decoder decoder;
  std::string text;
  const auto result = decoder.feed(bytes("abc\xE4\xB8z"), text);
  EXPECT_EQ(result.status, Status::malformed);
  // Three letters and the two bytes of the unfinished character come before the fault, so it is
  // placed at the "z" and not at the character's start.
  EXPECT_EQ(result.consumed, 5u);
  try {
    decoder.decode(bytes("ab\xFF"));
    ADD_FAILURE() << "no error";
  } catch (const plovren::Utf8Error& e) {
    EXPECT_EQ(e.offset(), 2u);
  }
}

TEST(Utf8Decoder, Utf16OutputPairsSurrogatesAcrossChunks) {
  Utf8Decoder decoder;
  std::u16string text;
  const std::string input = "1😀中";
  // Three bytes are the "1" and the first two of the emoji's four.
  EXPECT_EQ(decoder.feed(bytes(std::string_view(input).substr(0, 3)), text).status, Status::needs_more);
  EXPECT_EQ(decoder.feed(bytes(std::string_view(input).substr(3)), text).status, Status::complete);
  EXPECT_EQ(text, u"1😀中");
  // The emoji takes two UTF-16 units, so the count is 1 + 2 + 1.
  EXPECT_EQ(text.size(), 4u);

  EXPECT_EQ(Utf8Decoder::to_utf16("A\xC3\xA9"), u"Aé");
  // An unfinished character at the end is an error here, since no further chunk can follow,
  // whereas feed would ask for more.
  EXPECT_THROW(Utf8Decoder::to_utf16("A\xC3"), plovren::Utf8Error);
  EXPECT_THROW(Utf8Decoder::to_utf16("\xC3("), plovren::Utf8Error);
}
