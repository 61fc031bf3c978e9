// Typing barcodes with the recording keyboard: which keys, in which order,
// how far apart, and two barcodes never mixed.

#include "service/typing_queue.h"

#include <gtest/gtest.h>

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>

#include "service/recording_keyboard.h"

using namespace std::chrono_literals;
using plovren::Task;
using Keys = std::vector<VirtualKey>;
using Direction = RecordingKeyboard::Direction;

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

// Timers never fire early; under load (sanitizers, a busy machine) they may
// fire late, so the upper bound is generous.
constexpr auto typingPause = 20ms;
constexpr auto lateness = 40ms;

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
  for (std::size_t i = 2; i < events.size(); i += 2) {
    const auto gap = events[i].time - events[i - 2].time;
    EXPECT_GE(gap, typingPause - 2ms) << "press " << i / 2;  // clocks of coarse granularity round down
    EXPECT_LT(gap, typingPause + lateness) << "press " << i / 2;
  }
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
      {u"１２３", {VirtualKey::VK_RETURN}},          // full-width digits
      {u"٣", {VirtualKey::VK_RETURN}},               // another script's digit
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
  EXPECT_EQ(keyboard->pressedKeys(), (Keys{VirtualKey::VK_1, VirtualKey::VK_2, VirtualKey::VK_3, VirtualKey::VK_RETURN,
                                          VirtualKey::VK_4, VirtualKey::VK_5, VirtualKey::VK_6, VirtualKey::VK_RETURN,
                                          VirtualKey::VK_RETURN}));
  // The second starts right after the first's Enter, not a pause later.
  const auto& events = keyboard->events();
  ASSERT_EQ(events.size(), 18u);
  EXPECT_LT(events[8].time - events[6].time, typingPause);
  EXPECT_FALSE(queue->typing());
}

namespace {
// Fails on one chosen press, as an exhausted heap would.
class FailingKeyboard : public KeyboardManager {
 public:
  explicit FailingKeyboard(std::shared_ptr<RecordingKeyboard> inner, int failAt) : inner_(std::move(inner)), failAt_(failAt) {}
  void sendKey(VirtualKey key) override {
    if (calls_++ == failAt_) throw std::bad_alloc();
    inner_->sendKey(key);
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
