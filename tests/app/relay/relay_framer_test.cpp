// The framer alone: where messages begin and end in a byte stream, whatever
// the reads it arrives in.

#include "relay/relay_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// What a stream came to: each message as "m:<text>", each fault as "f:<kind>".
struct Events {
  // In the order the sink was called, messages and faults in one list, so that a comparison also
  // checks their order.
  std::vector<std::string> seen;
  RelayFramer::Sink sink() {
    // The callbacks hold `this`, so the Events object must stay in place and outlive every feed()
    // given this sink. The text is copied into a string of its own, so the record does not depend
    // on how long the view stays valid.
    return {[this](std::string_view message) { seen.push_back("m:" + std::string(message)); },
            [this](RelayFramer::Fault fault, std::string_view) {
              seen.push_back(fault == RelayFramer::Fault::malformed ? "f:malformed"
                             : fault == RelayFramer::Fault::tooLong ? "f:tooLong"
                                                                    : "f:timedOut");
            }};
  }
};

// Only a view: `text` must live until feed() returns, which a temporary passed in the same
// expression does. The length comes from size(), so NUL bytes are fed like others.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One framer takes all the reads, so a message begun in one can end in a later one. It is passed
// by value, so each call starts from its own state and nothing carries over between cases or cuts.
std::vector<std::string> frame(const std::vector<std::string>& reads, RelayFramer framer = RelayFramer()) {
  Events events;
  const auto sink = events.sink();
  for (const auto& read : reads) framer.feed(bytesOf(read), sink);
  return events.seen;
}

// Faults are left out because their number depends on the cuts: "xxyy" in one read is one fault,
// but "xx" and "yy" in two reads are two.
std::vector<std::string> messagesOnly(const std::vector<std::string>& events) {
  std::vector<std::string> messages;
  for (const auto& event : events)
    if (event.starts_with("m:")) messages.push_back(event);
  return messages;
}

// These two must stay above `cases`, which copies them while it is itself initialised.
const std::string heartbeat = R"({"type":"HEARTBEAT"})";
const std::string barcode = R"({"type":"BARCODE","data":"4006381333931"})";

struct Case {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> events;
};

// Texts with a NUL byte need the `s` suffix: built from a plain literal, the string would end at
// the NUL and the case would test something else.
const std::vector<Case> cases = {
    {"one message", {heartbeat}, {"m:" + heartbeat}},
    {"two in one read, white space between", {heartbeat + " \r\n\t" + barcode}, {"m:" + heartbeat, "m:" + barcode}},
    {"one split in two reads", {barcode.substr(0, 17), barcode.substr(17)}, {"m:" + barcode}},
    {"a message and the start of the next",
     {heartbeat + barcode.substr(0, 5), barcode.substr(5)},
     {"m:" + heartbeat, "m:" + barcode}},
    {"garbage after a message", {heartbeat + "garbage"}, {"m:" + heartbeat, "f:malformed"}},
    {"junk of one read is one fault, then the next message",
     {"x]}\"1 2 3" + heartbeat},
     {"f:malformed", "m:" + heartbeat}},
    {"junk in two reads is a fault each", {"xx", "yy"}, {"f:malformed", "f:malformed"}},
    {"a stray UTF-8 lead byte between messages",
     {heartbeat + "\xC3" + heartbeat},
     {"m:" + heartbeat, "f:malformed", "m:" + heartbeat}},
    {"a stray lead byte as a read of its own",
     {heartbeat, "\xC3", heartbeat},
     {"m:" + heartbeat, "f:malformed", "m:" + heartbeat}},
    {"malformed UTF-8 inside a text", {"{\"data\":\"1\xC3\x28\"}" + heartbeat}, {"f:malformed", "m:" + heartbeat}},
    {"an overlong form is malformed", {"{\"data\":\"\xC0\xAF\"}"}, {"f:malformed"}},
    {"an encoded surrogate is malformed", {"{\"data\":\"\xED\xA0\x80\"}"}, {"f:malformed"}},
    {"UTF-8 split across reads", {"{\"data\":\"\xE4", "\xBD", "\xA0\"}"}, {"m:{\"data\":\"\xE4\xBD\xA0\"}"}},
    {"a NUL byte after a message", {heartbeat + "\0not json"s}, {"m:" + heartbeat, "f:malformed"}},
    {"a NUL byte inside a text", {"{\"data\":\"1\0\"}"s}, {"f:malformed"}},
    {"a byte order mark is no message", {"\xEF\xBB\xBF" + heartbeat}, {"f:malformed", "m:" + heartbeat}},
    {"a number at the top is no message", {"123 " + heartbeat}, {"f:malformed", "m:" + heartbeat}},
    {"an array is one message", {R"([{"type":"HEARTBEAT"}])"}, {R"(m:[{"type":"HEARTBEAT"}])"}},
    {"braces inside texts and escapes do not count",
     {R"({"data":"}{\"]\\","n":[1,-2.5e+3,true,null,{}]})"},
     {R"(m:{"data":"}{\"]\\","n":[1,-2.5e+3,true,null,{}]})"}},
    {"\\u escapes", {R"({"data":"\u0031\uFF12"})"}, {R"(m:{"data":"\u0031\uFF12"})"}},
    {"a bad escape", {R"({"data":"\x"})" + heartbeat}, {"f:malformed", "m:" + heartbeat}},
    {"a leading zero", {R"({"n":01})"}, {"f:malformed"}},
    {"a missing colon", {R"({"type" "HEARTBEAT"})" + heartbeat}, {"f:malformed", "m:" + heartbeat}},
    {"a mismatched close", {R"({"a":[1}})"}, {"f:malformed"}},
    {"a partial message is held, not answered", {R"({"type":"BARC)"}, {}},
    {"white space only", {" \n ", "\r\n"}, {}},
};

TEST(RelayFramer, FindsMessagesAndFaultsInOrder) {
  for (const auto& c : cases) EXPECT_EQ(frame(c.reads), c.events) << c.name;
}

// The messages found never depend on where the reads were cut.
TEST(RelayFramer, EveryCutIntoTwoAndThreeReadsGivesTheSameMessages) {
  // Six messages: the handshake, a heartbeat, a barcode, the 5,000 digits, a three-byte character
  // and a last heartbeat. The "junk" before the last is a fault only.
  const std::string stream = R"({"type":"HANDSHAKE"} )" + heartbeat + "\n" + barcode + R"({"type":"BARCODE","data":")" +
                             std::string(5000, '7') + R"("})" + "{\"data\":\"\xE4\xBD\xA0\"}" + "junk" + heartbeat;
  const auto whole = frame({stream});
  // Makes sure that the reference is right itself; otherwise two equally wrong lists would compare
  // equal below.
  ASSERT_EQ(messagesOnly(whole).size(), 6u);
  // Every cut, but inside the long run of digits, where every position is
  // alike, every 61st.
  const std::size_t digitsBegin = stream.find("77777"), digitsEnd = stream.rfind("77777");
  for (std::size_t cut = 1; cut<stream.size(); cut += cut> digitsBegin && cut < digitsEnd ? 61 : 1) {
    const auto two = frame({stream.substr(0, cut), stream.substr(cut)});
    // Stops at the first bad cut, as each failure prints messages of 5,000 digits.
    ASSERT_EQ(messagesOnly(two), messagesOnly(whole)) << "cut at " << cut;
  }
  // The stream has over 5,000 bytes, so all pairs of cuts would be some 13 million; these steps
  // leave about 1,600. `second` starts after `first`, so no read is empty.
  for (std::size_t first = 1; first < stream.size(); first += 97)
    for (std::size_t second = first + 1; second < stream.size(); second += 89) {
      const auto three = frame({stream.substr(0, first), stream.substr(first, second - first), stream.substr(second)});
      ASSERT_EQ(messagesOnly(three), messagesOnly(whole)) << "cuts at " << first << ", " << second;
    }
}

TEST(RelayFramer, AMessagePastTheBoundIsOneFaultAndItsRestIsPassedOver) {
  RelayFramer framer(RelayFramer::Limits{.maxMessage = 100});
  Events events;
  const auto sink = events.sink();
  const std::string longOne = R"({"type":"BARCODE","data":")" + std::string(300, '1') + R"("})";
  // 328 bytes in nine reads. The third read goes past the bound of 100, and the six after it must
  // not add faults.
  for (std::size_t at = 0; at < longOne.size(); at += 40) framer.feed(bytesOf(longOne.substr(at, 40)), sink);
  EXPECT_LE(framer.capacity(), 2 * 100u + 4096u);
  // Found only if the framer noticed where the passed-over message closed.
  framer.feed(bytesOf(heartbeat), sink);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"f:tooLong", "m:" + heartbeat}));
  EXPECT_FALSE(framer.inMessage());
  // A message exactly at the bound is taken.
  const std::string fits = R"({"data":")" + std::string(100 - 11, '2') + R"("})";
  ASSERT_EQ(fits.size(), 100u);
  EXPECT_EQ(frame({fits}, RelayFramer(RelayFramer::Limits{.maxMessage = 100})), std::vector<std::string>{"m:" + fits});
}

TEST(RelayFramer, ExpireDropsAHeldMessageAndTheNextOneIsFound) {
  RelayFramer framer;
  Events events;
  const auto sink = events.sink();
  framer.feed(bytesOf(R"({"type":"BARCODE","data":"12)"), sink);
  EXPECT_TRUE(framer.inMessage());
  EXPECT_EQ(framer.messagesBegun(), 1u);
  // True because a message was held; the second call below finds nothing to drop and returns
  // false.
  EXPECT_TRUE(framer.expire());
  EXPECT_FALSE(framer.inMessage());
  EXPECT_EQ(framer.heldBytes(), 0u);
  EXPECT_FALSE(framer.expire());
  framer.feed(bytesOf(heartbeat), sink);
  // The dropped message leaves no entry: expire() tells its caller by the return value, not
  // through the sink.
  EXPECT_EQ(events.seen, std::vector<std::string>{"m:" + heartbeat});
  // Counts messages begun, so the dropped one is included.
  EXPECT_EQ(framer.messagesBegun(), 2u);
}

TEST(RelayFramer, DeepNestingIsBoundedWhilePassingOver) {
  RelayFramer framer(RelayFramer::Limits{.maxMessage = 64});
  Events events;
  const auto sink = events.sink();
  const std::string open(64, '[');
  // 6,400 brackets that never close. Keeping even one byte for each level would break the limit of
  // 4,160 checked next.
  for (int i = 0; i < 100; ++i) framer.feed(bytesOf(open), sink);
  EXPECT_LE(framer.capacity(), 64u + 4096u);
  // With no events at all, the loop below would pass without checking anything.
  ASSERT_FALSE(events.seen.empty());
  for (const auto& event : events.seen) EXPECT_TRUE(event.starts_with("f:")) << event;
}

}  // namespace
