// TCP keeps no write boundaries: whatever reads a client's bytes arrive in,
// every message is answered, in order, and exactly its digits are typed.

#include <gtest/gtest.h>

#include "relay_fixture.h"

using plovren::Task;
using namespace std::string_literals;

namespace {

const std::string handshake = R"({"type":"HANDSHAKE"})";
const std::string heartbeat = R"({"type":"HEARTBEAT","data":null})";
const std::string ean13 = "4006381333931";
const std::string long5000 = [] {
  std::string digits;
  for (int i = 0; i < 5000; ++i) digits.push_back(static_cast<char>('0' + (i * 7) % 10));
  return digits;
}();
std::string barcode(const std::string& data) { return R"({"type":"BARCODE","data":")" + data + R"("})"; }

// A message of the stream, what it is answered, and the digits it types.
struct Message {
  std::string text;
  std::string answer;
  std::string digits;  // empty: types nothing
};

const std::vector<Message> stream = {
    {handshake, answerHello, ""},
    {heartbeat, answerOk, ""},
    {barcode(ean13), answerSuccess, ean13},
    {heartbeat, answerOk, ""},
    {barcode(long5000), answerSuccess, long5000},
};

// The digits typed, with 'E' for each Enter.
std::string typed(const RecordingKeyboard& keyboard) {
  std::string keys;
  for (const auto key : keyboard.pressedKeys())
    keys.push_back(key == VirtualKey::VK_RETURN ? 'E' : static_cast<char>(static_cast<std::uint16_t>(key)));
  return keys;
}

// Cut positions of a message: every byte, but inside a long run of digits,
// where every position is alike, every 499th (each cut there types the
// 5,000 digits again, which under Wine on a busy machine took minutes).
std::vector<std::size_t> cutsOf(const std::string& text) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = 1; at < text.size(); ++at) {
    const bool insideDigits = at > 40 && at + 10 < text.size() && text.size() > 1000;
    if (!insideDigits || at % 499 == 0) cuts.push_back(at);
  }
  return cuts;
}

class RelayFraming : public RelayFixture {
 protected:
  void SetUp() override {
    RelayService::Options options;
    options.port = 0;
    options.typingPause = std::chrono::nanoseconds(0);
    options.messageDeadline = std::chrono::milliseconds(300);
    makeService(options);
  }

  // Sends the reads one by one, each read by the relay on its own, then a
  // HEARTBEAT; expects `answers` and then the HEARTBEAT's OK, and `digits`.
  Task<void> expect(Client& client, const std::vector<std::string>& reads, const std::vector<std::string>& answers,
                    const std::string& keys) {
    keyboard->clear();
    for (const auto& read : reads) co_await send(client, read);
    co_await send(client, heartbeat);
    std::vector<std::string> got;
    for (std::size_t i = 0; i <= answers.size(); ++i) got.push_back(co_await nextAnswer(client));
    auto expected = answers;
    expected.push_back(answerOk);
    EXPECT_EQ(got, expected);
    co_await keyboard->waitForEvents(2 * keys.size());
    EXPECT_EQ(typed(*keyboard), keys);
  }
};

}  // namespace

TEST_F(RelayFraming, EveryMessageCutAtEveryPositionIntoTwoReads) {
  run(
      [&]() -> Task<void> {
        co_await service->init();
        Client client;
        co_await connect(client);
        for (const auto& message : stream)
          for (const auto cut : cutsOf(message.text)) {
            SCOPED_TRACE(message.text.substr(0, 30) + " cut at " + std::to_string(cut));
            // Braced lists and temporaries stay out of co_await: GCC 12 gets them wrong.
            const std::vector<std::string> reads = {message.text.substr(0, cut), message.text.substr(cut)};
            const std::vector<std::string> answers = {message.answer};
            const std::string keys = message.digits.empty() ? "" : message.digits + "E";
            co_await expect(client, reads, answers, keys);
            if (testing::Test::HasFailure()) co_return;
          }
      },
      std::chrono::seconds(240));
}

TEST_F(RelayFraming, EveryMessageCutIntoThreeReads) {
  run(
      [&]() -> Task<void> {
        co_await service->init();
        Client client;
        co_await connect(client);
        for (const auto& message : stream) {
          const auto cuts = cutsOf(message.text);
          // Every other first cut, the second half-way through the rest: the
          // middle read then starts and ends anywhere in the message.
          for (std::size_t i = 0; i + 1 < cuts.size(); i += 2) {
            const std::size_t j = i + 1 + (cuts.size() - i - 1) / 2;
            const auto a = cuts[i], b = cuts[j];
            SCOPED_TRACE(message.text.substr(0, 30) + " cut at " + std::to_string(a) + ", " + std::to_string(b));
            const std::vector<std::string> reads = {message.text.substr(0, a), message.text.substr(a, b - a),
                                                    message.text.substr(b)};
            const std::vector<std::string> answers = {message.answer};
            const std::string keys = message.digits.empty() ? "" : message.digits + "E";
            co_await expect(client, reads, answers, keys);
            if (testing::Test::HasFailure()) co_return;
          }
        }
      },
      std::chrono::seconds(240));
}

TEST_F(RelayFraming, JoinsJunkAndDeadlines) {
  const std::string bigBarcode = barcode(std::string(70 * 1024, '1'));
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> answers;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"two messages in one read", {handshake + heartbeat}, {answerHello, answerOk}, ""},
      {"three messages in one read, white space between",
       {barcode("12") + "\r\n" + heartbeat + " " + barcode("3")},
       {answerSuccess, answerOk, answerSuccess},
       "12E3E"},
      {"a message and the start of the next",
       {barcode("45") + R"({"type":"BARC)", R"(ODE","data":"6"})"},
       {answerSuccess, answerSuccess},
       "45E6E"},
      {"garbage after a complete message", {barcode("7") + "garbage"}, {answerSuccess, answerDataError}, "7E"},
      {"invalid UTF-8 between messages",
       {barcode("8") + "\xFF\xFE" + barcode("9")},
       {answerSuccess, answerDataError, answerSuccess},
       "8E9E"},
      {"a stray lead byte between messages, one read each",
       {barcode("1"), "\xC3", barcode("2")},
       {answerSuccess, answerDataError, answerSuccess},
       "1E2E"},
      {"data without digits",
       {barcode("ABC"), barcode("https://example.invalid/x"), barcode("\xF0\x9F\x98\x80")},
       {answerNoData, answerNoData, answerNoData},
       ""},
      {"a message larger than the bound", {bigBarcode}, {answerDataError}, ""},
  };
  run(
      [&]() -> Task<void> {
        co_await service->init();
        for (const auto& c : cases) {
          SCOPED_TRACE(c.name);
          Client client;
          co_await connect(client);
          co_await expect(client, c.reads, c.answers, c.keys);
        }

        // A message whose rest never comes is answered once its time is up,
        // and the connection goes on.
        Client client;
        co_await connect(client);
        keyboard->clear();
        co_await send(client, R"({"type":"BARCODE","data":"55)");
        EXPECT_EQ(co_await nextAnswer(client), answerDataError);
        const std::vector<std::string> reads = {barcode("66")};
        const std::vector<std::string> answers = {answerSuccess};
        co_await expect(client, reads, answers, "66E");
      },
      std::chrono::seconds(60));
}
