// Typing barcodes with the recording keyboard: which keys, in which order,
// how far apart, and two barcodes never mixed.

#include "service/typing_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>

#include "service/recording_keyboard.h"
#include "refusing_keyboard.h"

using namespace std::chrono_literals;
using plovren::Task;
using Keys = std::vector<VirtualKey>;
using Direction = RecordingKeyboard::Direction;
using FirstKey = TypingQueue::FirstKey;

namespace {

struct TypingFixture : testing::Test {
  template <class MakeTask>
  void run(MakeTask makeTask) {
    plovren::run_until_complete(loop, makeTask, std::chrono::seconds(10));
  }

  plovren::EventLoop loop;
  std::shared_ptr<RecordingKeyboard> keyboard = std::make_shared<RecordingKeyboard>();
  std::shared_ptr<TypingQueue> queue = TypingQueue::create(keyboard);
};

// Timers never fire early; under load (sanitizers, a busy machine) any one
// of them may fire late, so single gaps are bounded only from below and the
// upper bound is on the median gap.
constexpr auto typingPause = 20ms;

}  // namespace

TEST_F(TypingFixture, DigitsInOrderTwentyMillisecondsApartThenEnter) {
  run([&]() -> Task<void> {
    auto typing = queue->type(u"0123456789");
    // The first digit is down and up before type() returns.
    EXPECT_EQ(keyboard->events().size(), 2u);
    co_await typing;
  });
  Keys expected;
  for (int digit = 0; digit <= 9; ++digit) expected.push_back(*digitKey(digit));
  expected.push_back(VirtualKey::VK_RETURN);
  EXPECT_EQ(keyboard->pressedKeys(), expected);

  const auto& events = keyboard->events();
  ASSERT_EQ(events.size(), 22u);
  for (std::size_t i = 0; i < events.size(); i += 2) {
    EXPECT_EQ(events[i].direction, Direction::down);
    EXPECT_EQ(events[i + 1].direction, Direction::up);
    EXPECT_EQ(events[i + 1].key, events[i].key);
  }
  // Every press after the first follows a digit, Enter included.
  std::vector<std::chrono::steady_clock::duration> gaps;
  for (std::size_t i = 2; i < events.size(); i += 2) {
    gaps.push_back(events[i].time - events[i - 2].time);
    EXPECT_GE(gaps.back(), typingPause - 2ms) << "press " << i / 2;  // clocks of coarse granularity round down
  }
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  EXPECT_LT(gaps[gaps.size() / 2], 2 * typingPause) << "the median gap: one pause, not two";
}

TEST_F(TypingFixture, OnlyAsciiDigitsAreTyped) {
  struct Case {
    std::u16string text;
    Keys keys;
  };
  const std::vector<Case> cases = {
      {u"A12-3", {VirtualKey::VK_1, VirtualKey::VK_2, VirtualKey::VK_3, VirtualKey::VK_RETURN}},
      {u"ABC", {VirtualKey::VK_RETURN}},
      {u" 4 ", {VirtualKey::VK_4, VirtualKey::VK_RETURN}},
      {u"１２３", {VirtualKey::VK_RETURN}},                // full-width digits
      {u"٣", {VirtualKey::VK_RETURN}},                     // another script's digit
      {u"😀7", {VirtualKey::VK_7, VirtualKey::VK_RETURN}},  // a surrogate pair: two units, both skipped
      {std::u16string{u'\xD800', u'5'}, {VirtualKey::VK_5, VirtualKey::VK_RETURN}},  // a lone high surrogate
  };
  testing::internal::CaptureStderr();
  run([&]() -> Task<void> {
    for (const auto& c : cases) {
      keyboard->clear();
      co_await queue->type(c.text);
      EXPECT_EQ(keyboard->pressedKeys(), c.keys) << testing::PrintToString(c.text);
    }
  });
  testing::internal::GetCapturedStderr();
}

TEST_F(TypingFixture, TextWithoutDigitsPressesEnterAtOnce) {
  testing::internal::CaptureStderr();
  run([&]() -> Task<void> {
    auto typing = queue->type(u"AB");
    EXPECT_TRUE(typing.done());
    EXPECT_EQ(keyboard->pressedKeys(), Keys{VirtualKey::VK_RETURN});
    co_await typing;
  });
  const auto report = testing::internal::GetCapturedStderr();
  // Each skipped character is reported by the integer parser.
  EXPECT_NE(report.find("\"A\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"B\""), std::string::npos) << report;
}

TEST_F(TypingFixture, EmptyTextPressesNothing) {
  run([&]() -> Task<void> {
    auto typing = queue->type(u"");
    EXPECT_TRUE(typing.done());
    co_await typing;
  });
  EXPECT_TRUE(keyboard->events().empty());
  EXPECT_FALSE(queue->typing());
}

TEST_F(TypingFixture, BarcodesArrivingTogetherAreTypedWholeInArrivalOrder) {
  // Long pauses, so that "the second comes during the first" and "no pause
  // between them" hold however late a loaded machine runs a step.
  constexpr auto longPause = 250ms;
  queue = TypingQueue::create(keyboard, longPause);
  run([&]() -> Task<void> {
    auto first = queue->type(u"123");
    co_await plovren::delay(10ms);
    auto second = queue->type(u"456");
    // The second waits: nothing of it is typed while the first is typing.
    EXPECT_EQ(keyboard->pressedKeys(), Keys{VirtualKey::VK_1});
    EXPECT_EQ(queue->waiting(), 1u);
    auto third = queue->type(u"X");  // no digits: its Enter waits its turn too
    co_await first;
    co_await second;
    co_await third;
  });
  EXPECT_EQ(keyboard->pressedKeys(),
            (Keys{VirtualKey::VK_1, VirtualKey::VK_2, VirtualKey::VK_3, VirtualKey::VK_RETURN, VirtualKey::VK_4,
                  VirtualKey::VK_5, VirtualKey::VK_6, VirtualKey::VK_RETURN, VirtualKey::VK_RETURN}));
  // The second starts right after the first's Enter, not a pause later.
  const auto& events = keyboard->events();
  ASSERT_EQ(events.size(), 18u);
  EXPECT_LT(events[8].time - events[6].time, longPause / 2);
  EXPECT_FALSE(queue->typing());
}

namespace {
// Fails on one chosen press, as an exhausted heap would.
class FailingKeyboard : public KeyboardManager {
 public:
  explicit FailingKeyboard(std::shared_ptr<RecordingKeyboard> inner, int failAt)
      : inner_(std::move(inner)), failAt_(failAt) {}
  KeyResult sendKey(char16_t character) override {
    if (calls_++ == failAt_) throw std::bad_alloc();
    return inner_->sendKey(character);
  }

 private:
  std::shared_ptr<RecordingKeyboard> inner_;
  int failAt_;
  int calls_ = 0;
};
}  // namespace

TEST_F(TypingFixture, FailedKeyEndsItsBarcodeAndTheNextOneStillTypes) {
  queue = TypingQueue::create(std::make_shared<FailingKeyboard>(keyboard, 1));
  run([&]() -> Task<void> {
    auto broken = queue->type(u"12");
    auto next = queue->type(u"3");
    bool failed = false;
    try {
      co_await broken;
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    co_await next;
  });
  EXPECT_EQ(keyboard->pressedKeys(), (Keys{VirtualKey::VK_1, VirtualKey::VK_3, VirtualKey::VK_RETURN}));
}

// The system refuses a key (a program run as administrator came to the
// front): the barcode stops at that key, nothing more of it is typed, the
// console and the handler are told, and the queue goes on with the next.
struct RefusingTypingFixture : TypingFixture {
  RefusingTypingFixture() {
    queue = TypingQueue::create(refusing, typingPause);
    queue->onRefused([this](const KeyRefusal& why) { told.push_back(why.cause); });
  }
  std::shared_ptr<RefusingKeyboard> refusing =
      std::make_shared<RefusingKeyboard>(keyboard, KeyRefusal{KeyRefusal::Cause::elevatedTarget, "as a test"});
  std::vector<KeyRefusal::Cause> told;
};

TEST_F(RefusingTypingFixture, RefusedKeyEndsItsBarcodeAndIsReported) {
  struct Case {
    const char* name;
    std::u16string text;
    std::size_t taken;  // strokes the system takes before it refuses
    FirstKey first;
    Keys keys;
    const char* line;
  };
  const auto four = *digitKey(4), seven = *digitKey(7);
  const std::vector<Case> cases = {
      {"first digit", u"4711", 0, FirstKey::refused, {}, "refused key 1 of 5"},
      {"third digit", u"4711", 2, FirstKey::taken, {four, seven}, "refused key 3 of 5"},
      {"Enter", u"47", 2, FirstKey::taken, {four, seven}, "refused key 3 of 3"},
      {"Enter of a text without digits", u"AB", 0, FirstKey::refused, {}, "refused key 1 of 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keyboard->clear();
    told.clear();
    refusing->refuseAfter(c.taken);
    const auto callsBefore = refusing->calls();
    auto first = FirstKey::none;
    testing::internal::CaptureStderr();
    run([&]() -> Task<void> {
      auto typing = queue->type(c.text, &first);
      EXPECT_EQ(first, c.first) << "known when type() returns";
      co_await typing;
    });
    const auto console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(keyboard->pressedKeys(), c.keys);
    EXPECT_EQ(refusing->calls() - callsBefore, c.taken + 1) << "no key asked for after the refused one";
    EXPECT_EQ(told, std::vector{KeyRefusal::Cause::elevatedTarget});
    EXPECT_NE(console.find(c.line), std::string::npos) << console;
    EXPECT_NE(console.find("higher rights: as a test"), std::string::npos) << console;
    EXPECT_EQ(queue->keysHeld(), 0u);
    EXPECT_FALSE(queue->typing());
  }
  refusing->takeAll();
  run([&]() -> Task<void> { co_await queue->type(u"5"); });
  EXPECT_EQ(keyboard->pressedKeys(), (Keys{*digitKey(5), VirtualKey::VK_RETURN}));
}

TEST_F(RefusingTypingFixture, WaitingBarcodeRefusedWhenItsTurnComesIsToldAndTheNextOneTypes) {
  auto secondFirst = FirstKey::none;
  run([&]() -> Task<void> {
    auto first = queue->type(u"12");
    auto second = queue->type(u"34", &secondFirst);
    EXPECT_EQ(secondFirst, FirstKey::waiting);
    auto third = queue->type(u"5");
    co_await keyboard->waitForEvents(2);  // "1" is typed; "2" waits for its pause
    refusing->refuseOnceAfter(2);         // "2" and Enter taken, "3" refused, "5" taken
    co_await first;
    co_await second;
    co_await third;
  });
  EXPECT_EQ(secondFirst, FirstKey::waiting) << "not written once type() has returned";
  EXPECT_EQ(told, std::vector{KeyRefusal::Cause::elevatedTarget});
  EXPECT_EQ(keyboard->pressedKeys(),
            (Keys{*digitKey(1), *digitKey(2), VirtualKey::VK_RETURN, *digitKey(5), VirtualKey::VK_RETURN}));
}

// The user clicks the relay's own window in the middle of a barcode (or is
// closing it): the keys wait, pause by pause, and go on where the focus goes
// next; a focus that stays ours past the bound ends the barcode, reported.
TEST_F(RefusingTypingFixture, KeysWaitWhileOurOwnWindowHasTheFocus) {
  queue = TypingQueue::create(refusing, typingPause, {.ownFocusWait = 400ms});
  queue->onRefused([this](const KeyRefusal& why) { told.push_back(why.cause); });
  run([&]() -> Task<void> {
    auto typing = queue->type(u"123");
    refusing->focusOursFor(5);  // from the second key on, five checks
    co_await typing;
  });
  EXPECT_EQ(keyboard->pressedKeys(), (Keys{*digitKey(1), *digitKey(2), *digitKey(3), VirtualKey::VK_RETURN}));
  EXPECT_EQ(refusing->ownFocusAnswers(), 5u);
  EXPECT_TRUE(told.empty());
  const auto& events = keyboard->events();
  EXPECT_GE(events[2].time - events[0].time, 5 * typingPause - 2ms) << "the second key waited for the focus";

  // The focus stays ours: the wait ends at its bound, the key is refused.
  keyboard->clear();
  testing::internal::CaptureStderr();
  run([&]() -> Task<void> {
    auto typing = queue->type(u"45");
    refusing->focusOursFor(std::numeric_limits<std::size_t>::max());
    const auto start = std::chrono::steady_clock::now();
    co_await typing;
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  });
  const auto console = testing::internal::GetCapturedStderr();
  refusing->focusOursFor(0);
  EXPECT_EQ(keyboard->pressedKeys(), Keys{*digitKey(4)});
  EXPECT_EQ(told, std::vector{KeyRefusal::Cause::ownWindow});
  EXPECT_NE(console.find("refused key 2 of 3 (the focus is on this program's own window)"), std::string::npos)
      << console;
}

// The exit's drain holds too: finish() waits on its own thread while our
// window has the focus (it is being hidden), then types the rest.
TEST_F(RefusingTypingFixture, FinishWaitsForTheFocusToLeaveOurWindow) {
  TypingQueue::FinishReport report;
  run([&]() -> Task<void> {
    queue->type(u"123").detach();
    co_await keyboard->waitForEvents(2);
    refusing->focusOursFor(3);
    report = queue->finish(0s);  // even past the drain time
  });
  EXPECT_TRUE(report.finishedCurrent);
  EXPECT_EQ(refusing->ownFocusAnswers(), 3u);
  EXPECT_EQ(keyboard->pressedKeys(), (Keys{*digitKey(1), *digitKey(2), *digitKey(3), VirtualKey::VK_RETURN}));
  EXPECT_TRUE(told.empty());
}

TEST_F(TypingFixture, ManySkippedCharactersMakeOneReportLine) {
  testing::internal::CaptureStderr();
  run([&]() -> Task<void> { co_await queue->type(u"1" + std::u16string(5000, u'x') + u"-2"); });
  const auto report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report.substr(0, 400);
  EXPECT_NE(report.find("skipped 5001 of 5003 characters"), std::string::npos) << report.substr(0, 400);
  EXPECT_EQ(keyboard->pressedKeys(), (Keys{VirtualKey::VK_1, VirtualKey::VK_2, VirtualKey::VK_RETURN}));
}

// Small bounds so that the edges are cheap to reach: one text at most 10
// units, at most 16 keys (units plus one Enter each) held at once.
struct BoundedTypingFixture : TypingFixture {
  BoundedTypingFixture() { queue = TypingQueue::create(keyboard, typingPause, {.maxLength = 10, .maxKeys = 16}); }
};

TEST_F(BoundedTypingFixture, TextsPastTheBoundsAreRefusedAndTheQueueIsLeftAsItWas) {
  struct Case {
    const char* name;
    std::u16string held;  // accepted first and still typing
    std::u16string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"longest text", u"", u"0123456789", true},
      {"one unit too long", u"", u"01234567890", false},
      {"fills the bound exactly", u"12345", u"123456789", true},   // 6 + 10 keys
      {"one key past the bound", u"123456", u"123456789", false},  // 7 + 10 keys
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keyboard->clear();
    run([&]() -> Task<void> {
      auto held = queue->type(c.held);
      const auto heldKeys = queue->keysHeld();
      EXPECT_EQ(!queue->refusal(c.text.size()), c.accepted);
      auto typing = queue->type(c.text);
      if (!c.accepted) {
        // Refused at once, without a key or any change to what is queued.
        EXPECT_TRUE(typing.done());
        if (typing.done()) {
          EXPECT_THROW(typing.result(), TypingRefused);
        }
        EXPECT_EQ(queue->keysHeld(), heldKeys);
        EXPECT_EQ(queue->waiting(), 0u);
      }
      co_await held;
      if (c.accepted) co_await typing;
    });
    Keys expected;
    for (const auto* text : {&c.held, c.accepted ? &c.text : nullptr}) {
      if (!text || text->empty()) continue;
      for (char16_t unit : *text) expected.push_back(*digitKey(unit - u'0'));
      expected.push_back(VirtualKey::VK_RETURN);
    }
    EXPECT_EQ(keyboard->pressedKeys(), expected);
    EXPECT_EQ(queue->keysHeld(), 0u);
  }
}

// finish() runs on the loop's thread while a text is in its pause, as the
// owner's destructor does at exit.
TEST_F(TypingFixture, FinishTypesTheCurrentTextToItsEnterAndTheWaitingOnesWithinTheDrainTime) {
  TypingQueue::FinishReport report;
  run([&]() -> Task<void> {
    queue->type(u"123").detach();
    queue->type(u"45").detach();
    co_await keyboard->waitForEvents(2);  // "1" is down and up; "2" waits for its pause
    report = queue->finish(5s);
    // Everything happened inside finish(): nothing is left on the loop.
    EXPECT_FALSE(queue->typing());
    EXPECT_EQ(queue->keysHeld(), 0u);
  });
  EXPECT_TRUE(report.finishedCurrent);
  EXPECT_EQ(report.typed, 1u);
  EXPECT_EQ(report.dropped, 0u);
  EXPECT_EQ(keyboard->pressedKeys(), (Keys{VirtualKey::VK_1, VirtualKey::VK_2, VirtualKey::VK_3, VirtualKey::VK_RETURN,
                                           VirtualKey::VK_4, VirtualKey::VK_5, VirtualKey::VK_RETURN}));
  // The pauses kept their length while the drain time lasted.
  const auto& events = keyboard->events();
  for (std::size_t i = 2; i < events.size(); i += 2) {
    if (events[i - 2].key != VirtualKey::VK_RETURN) {
      EXPECT_GE(events[i].time - events[i - 2].time, typingPause - 2ms);
    }
  }
}

TEST_F(TypingFixture, FinishAfterTheDrainTimeStillEndsTheCurrentTextAndDropsTheWaitingOnes) {
  TypingQueue::FinishReport report;
  const std::u16string longText(200, u'7');  // 4 s of typing with its pauses
  bool waitingEnded = false;
  run([&]() -> Task<void> {
    queue->type(longText).detach();
    auto waiting = queue->type(u"8");
    queue->type(u"9").detach();
    co_await keyboard->waitForEvents(2);
    const auto start = std::chrono::steady_clock::now();
    report = queue->finish(0s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the rest of the text came without pauses";
    // A dropped text's task ends normally; whoever waits for it goes on.
    co_await waiting;
    waitingEnded = true;
    // Nothing more is taken once the queue has finished.
    EXPECT_TRUE(queue->refusal(1).has_value());
  });
  EXPECT_TRUE(waitingEnded);
  EXPECT_TRUE(report.finishedCurrent);
  EXPECT_EQ(report.typed, 0u);
  EXPECT_EQ(report.dropped, 2u);
  Keys expected(longText.size(), VirtualKey::VK_7);
  expected.push_back(VirtualKey::VK_RETURN);
  EXPECT_EQ(keyboard->pressedKeys(), expected);
}

TEST_F(TypingFixture, FinishWithNothingToTypeReturnsAtOnce) {
  const auto report = queue->finish(3s);
  EXPECT_FALSE(report.finishedCurrent);
  EXPECT_EQ(report.typed + report.dropped, 0u);
  EXPECT_TRUE(keyboard->events().empty());
}
