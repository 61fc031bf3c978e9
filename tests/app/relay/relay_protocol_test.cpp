// The relay protocol through real loopback connections: every answer and
// failure row, checked byte for byte.

#include <gtest/gtest.h>

#include "refusing_keyboard.h"
#include "relay_fixture.h"

using plovren::Task;
using namespace std::string_literals;

namespace {

using Keys = std::vector<VirtualKey>;

struct ProtocolCase {
  const char* name;
  // Written one after the other, each once the relay has read the previous.
  std::vector<std::string> chunks;
  // Expected answers, in order; a HEARTBEAT sent after the chunks must get
  // the next answer, which shows that nothing else was answered.
  std::vector<std::string> answers;
  Keys keys = {};
  // Text the console report must contain; empty: no report at all.
  const char* report = "";
};

const char* decodeFailure = "Failed to decode a relay message";

const std::vector<ProtocolCase> protocolCases = {
    {"handshake", {R"({"type":"HANDSHAKE"})"}, {answerHello}},
    {"handshake ignores text data and other members",
     {R"({"type":"HANDSHAKE","data":"x","extra":[1,{"a":2}]})"},
     {answerHello}},
    {"heartbeat", {R"({"type":"HEARTBEAT","data":null})"}, {answerOk}},
    {"heartbeat with numeric data", {R"({"type":"HEARTBEAT","data":5})"}, {answerDataError}, {}, decodeFailure},
    {"handshake with object data", {R"({"type":"HANDSHAKE","data":{}})"}, {answerDataError}, {}, decodeFailure},
    {"barcode",
     {R"({"type":"BARCODE","data":"4711"})"},
     {answerSuccess},
     Keys{VirtualKey::VK_4, VirtualKey::VK_7, VirtualKey::VK_1, VirtualKey::VK_1, VirtualKey::VK_RETURN}},
    // Nothing to type: not even an Enter, which would confirm whatever is
    // open in the focused window.
    {"barcode without digits is refused",
     {R"({"type":"BARCODE","data":"AB"})"},
     {answerNoData},
     {},
     "Refused a barcode: none of its 2 characters is a digit"},
    {"barcode of full-width digits only is refused",
     {R"({"type":"BARCODE","data":"\uff11\uff12"})"},
     {answerNoData},
     {},
     "Refused a barcode: none of its 2 characters is a digit"},
    {"barcode with full-width digits and escapes",
     {R"({"type":"BARCODE","data":"\uff11\uff12\u0033"})"},
     {answerSuccess},
     Keys{VirtualKey::VK_3, VirtualKey::VK_RETURN},
     "skipped 2 of 3 characters"},
    // A NUL byte can be in no message: the message before it is whole.
    {"NUL byte after a whole message",
     {"{\"type\":\"HEARTBEAT\"}\0not json"s},
     {answerOk, answerDataError},
     {},
     decodeFailure},
    {"NUL byte after a barcode message",
     {"{\"type\":\"BARCODE\",\"data\":\"12\"}\0"s + "34"},
     {answerSuccess, answerDataError},
     Keys{VirtualKey::VK_1, VirtualKey::VK_2, VirtualKey::VK_RETURN},
     decodeFailure},
    {"NUL byte inside a text", {"{\"type\":\"HEARTBEAT\",\"data\":\"1\0\"}"s}, {answerDataError}, {}, decodeFailure},
    {"NUL byte alone", {"\0"s}, {answerDataError}, {}, decodeFailure},
    // An escaped NUL is a character of the text: skipped like any non-digit.
    {"escaped NUL in the data",
     {R"({"type":"BARCODE","data":"1\u00002"})"},
     {answerSuccess},
     Keys{VirtualKey::VK_1, VirtualKey::VK_2, VirtualKey::VK_RETURN},
     "skipped 1 of 3 characters"},
    // Longer than any real symbol: refused whole, nothing typed.
    {"barcode too long to type",
     {R"({"type":"BARCODE","data":")" + std::string(8193, '5') + R"("})"},
     {answerNoData},
     {},
     "Refused a barcode: the barcode has 8193 characters"},
    {"barcode with empty data", {R"({"type":"BARCODE","data":""})"}, {answerNoData}},
    {"barcode without data", {R"({"type":"BARCODE"})"}, {answerNoData}},
    {"barcode with null data", {R"({"type":"BARCODE","data":null})"}, {answerNoData}},
    {"empty type", {R"({"type":"","data":"1"})"}, {answerNoType}},
    {"no type", {R"({"data":"1"})"}, {answerNoType}},
    {"null type", {R"({"type":null})"}, {answerNoType}},
    {"numeric type", {R"({"type":7})"}, {answerDataError}, {}, decodeFailure},
    {"boolean type", {R"({"type":true,"data":"1"})"}, {answerDataError}, {}, decodeFailure},
    {"lower-case kind is not a kind", {R"({"type":"barcode","data":"12"})"}, {}},
    {"kind with a leading space", {R"({"type":" HANDSHAKE"})"}, {}},
    {"unknown kind", {R"({"type":"PING"})"}, {}},
    {"array", {"[]"}, {answerDataError}, {}, decodeFailure},
    {"number", {"42"}, {answerDataError}, {}, decodeFailure},
    {"bare text", {R"("HANDSHAKE")"}, {answerDataError}, {}, decodeFailure},
    {"null", {"null"}, {answerDataError}, {}, decodeFailure},
    // White space between messages is no message.
    {"white space", {" \r\n\t "}, {}},
    {"not JSON", {"HANDSHAKE"}, {answerDataError}, {}, decodeFailure},
    {"two messages in one chunk", {R"({"type":"HANDSHAKE"}{"type":"HEARTBEAT"})"}, {answerHello, answerOk}},
    // A byte order mark is no message; the message after it is whole.
    {"byte order mark", {"\xEF\xBB\xBF{\"type\":\"HANDSHAKE\"}"}, {answerDataError, answerHello}, {}, decodeFailure},
    {"message split over two writes", {R"({"type":"HAND)", R"(SHAKE"})"}, {answerHello}},
    {"malformed UTF-8 is answered",
     {"\xC0\xAF{\"type\":\"HANDSHAKE\"}"},
     {answerDataError, answerHello},
     {},
     decodeFailure},
    {"malformed UTF-8 inside a message",
     {"{\"type\":\"BARCODE\",\"data\":\"1\xC0\xAF\"}"},
     {answerDataError},
     {},
     decodeFailure},
    {"character split over two writes",
     {"{\"type\":\"BARCODE\",\"data\":\"\xE4\xB8",
      "\xAD"
      "7\"}"},
     {answerSuccess},
     Keys{VirtualKey::VK_7, VirtualKey::VK_RETURN},
     "skipped 1 of 2 characters"},
    {"stray lead byte between messages",
     {R"({"type":"HEARTBEAT"})", "\xE4", R"({"type":"HEARTBEAT"})"},
     {answerOk, answerDataError, answerOk},
     {},
     decodeFailure},
};

std::string joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const auto& part : parts) all += part;
  return all;
}

class RelayProtocol : public RelayFixture {};

}  // namespace

TEST_F(RelayProtocol, AnswersEveryKindOfMessage) {
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    for (const auto& c : protocolCases) {
      SCOPED_TRACE(c.name);
      keyboard->clear();
      Client client;
      co_await connect(client);

      testing::internal::CaptureStderr();
      for (const auto& chunk : c.chunks) co_await send(client, chunk);
      const std::string report = testing::internal::GetCapturedStderr();
      co_await send(client, R"({"type":"HEARTBEAT"})");

      std::vector<std::string> answers;
      for (std::size_t i = 0; i <= c.answers.size(); ++i) answers.push_back(co_await nextAnswer(client));
      auto expected = c.answers;
      expected.push_back(answerOk);
      EXPECT_EQ(answers, expected);
      // Nothing but the answers themselves: no newline or other terminator.
      EXPECT_EQ(client.received, joined(expected));

      if (*c.report)
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
      else
        EXPECT_EQ(report, "");

      co_await keyboard->waitForEvents(2 * c.keys.size());
      EXPECT_EQ(keyboard->pressedKeys(), c.keys);
    }
  });
}

TEST_F(RelayProtocol, BarcodeTypesItsFirstKeyBeforeTheAnswerIsWritten) {
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    Client client;
    co_await connect(client);
    co_await send(client, R"({"type":"HANDSHAKE"})");
    EXPECT_EQ(co_await nextAnswer(client), answerHello);
    auto& connection = service->clients().begin()->second;

    // Calling the handler directly shows the order within the one call: the
    // first digit is down and up, the answer queued, the rest still to come.
    service->onHandleMessage(connection, R"({"type":"BARCODE","data":"98"})");
    EXPECT_EQ(keyboard->pressedKeys(), Keys{VirtualKey::VK_9});
    EXPECT_EQ(keyboard->events().size(), 2u);
    EXPECT_EQ(co_await nextAnswer(client), answerSuccess);
    co_await keyboard->waitForEvents(6);
    EXPECT_EQ(keyboard->pressedKeys(), (Keys{VirtualKey::VK_9, VirtualKey::VK_8, VirtualKey::VK_RETURN}));

    // An empty text is no message: no answer (the next one is the probe's).
    service->onHandleMessage(connection, "");
    service->onHandleMessage(connection, R"({"type":"HEARTBEAT"})");
    EXPECT_EQ(co_await nextAnswer(client), answerOk);
  });
}

// SUCCESS says that the system took the first key. One it refuses (a program
// run as administrator has the focus) is answered 104 with nothing typed; a
// key refused later stops its barcode; each refusal is a notice and a line.
TEST_F(RelayProtocol, RefusedKeysAreAnsweredAndShown) {
  auto refusing = std::make_shared<RefusingKeyboard>(
      keyboard, KeyRefusal{KeyRefusal::Cause::elevatedTarget, "0x3000 above 0x2000"});
  typingKeyboard = refusing;
  makeService();
  const std::string toast = "输入失败：目标程序以管理员身份运行";
  run([&]() -> Task<void> {
    co_await service->init();
    Client client;
    co_await connect(client);

    testing::internal::CaptureStderr();
    refusing->refuseAfter(0);
    co_await send(client, R"({"type":"BARCODE","data":"4711"})");
    EXPECT_EQ(co_await nextAnswer(client), answerKeysRefused);
    EXPECT_EQ(refusing->calls(), 1u) << "nothing after the refused first key";
    EXPECT_EQ(notices, std::vector{toast});

    // Taken at first, refused at the third key: answered SUCCESS, stopped there.
    refusing->refuseOnceAfter(2);
    co_await send(client, R"({"type":"BARCODE","data":"123456"})");
    EXPECT_EQ(co_await nextAnswer(client), answerSuccess);
    co_await signal.until([&] { return notices.size() == 2; });
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(notices, (std::vector{toast, toast}));
    EXPECT_EQ(keyboard->pressedKeys(), (Keys{VirtualKey::VK_1, VirtualKey::VK_2}));
    EXPECT_NE(console.find("refused key 1 of 5 (the focused program runs with higher rights: 0x3000 above 0x2000)"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("refused key 3 of 7"), std::string::npos) << console;

    // The next barcode is typed whole: the refusal held only its own.
    keyboard->clear();
    co_await send(client, R"({"type":"BARCODE","data":"89"})");
    EXPECT_EQ(co_await nextAnswer(client), answerSuccess);
    co_await keyboard->waitForEvents(6);
    EXPECT_EQ(keyboard->pressedKeys(), (Keys{VirtualKey::VK_8, VirtualKey::VK_9, VirtualKey::VK_RETURN}));
    EXPECT_EQ(refusing->calls(), 1u + 3u + 3u) << "nothing of 123456 after its refused 3";
  });
}

// Each reason has its own words in the toast.
TEST_F(RelayProtocol, EveryRefusalReasonHasItsToast) {
  struct Case {
    KeyRefusal::Cause cause;
    const char* toast;
  };
  const std::vector<Case> cases = {
      {KeyRefusal::Cause::elevatedTarget, "输入失败：目标程序以管理员身份运行"},
      {KeyRefusal::Cause::otherDesktop, "输入失败：电脑已锁定或正在显示系统提示"},
      {KeyRefusal::Cause::ownWindow, "输入失败：请先点击要输入的窗口"},
      {KeyRefusal::Cause::unknown, "输入失败：系统拒绝了键盘输入"},
      {KeyRefusal::Cause::noKey, "输入失败：系统拒绝了键盘输入"},
  };
  for (const auto& c : cases) {
    auto refusing = std::make_shared<RefusingKeyboard>(keyboard, KeyRefusal{c.cause, {}});
    refusing->refuseAfter(0);
    typingKeyboard = refusing;
    notices.clear();
    makeService();
    run([&]() -> Task<void> {
      co_await service->init();
      Client client;
      co_await connect(client);
      testing::internal::CaptureStderr();
      co_await send(client, R"({"type":"BARCODE","data":"1"})");
      EXPECT_EQ(co_await nextAnswer(client), answerKeysRefused);
      testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(notices, std::vector<std::string>{c.toast}) << static_cast<int>(c.cause);
    service.reset();
  }
}

TEST_F(RelayProtocol, AnswerToAConnectionThatIsGoneIsReportedNotThrown) {
  makeService();
  run([&]() -> Task<void> {
    co_await service->init();
    Client client;
    co_await connect(client);
    co_await send(client, R"({"type":"HEARTBEAT"})");
    auto connection = service->clients().begin()->second;
    connection->destroy();
    // The message is answered as any other: the write fails on the
    // destroyed socket, and that failure stays inside the relay.
    testing::internal::CaptureStderr();
    service->onHandleMessage(connection, R"({"type":"HEARTBEAT"})");
    const auto report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Failed to write an answer"), std::string::npos) << report;
  });
}
