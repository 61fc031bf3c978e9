#include "service/typing_queue.h"

#include <plovren/event_loop.h>

#include <vector>

#include "common_library/utils/list_util.h"
#include "common_library/utils/safe_util.h"

// Suspends a text until the one before it has sent its Enter. Holds a plain
// pointer: the awaiting coroutine keeps the queue alive.
struct TypingQueue::TurnAwaiter {
  TypingQueue* queue;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) { queue->waiting_.push_back(awaiting); }
  void await_resume() const noexcept {}
};

// Passes the turn on when a text is done, also when its keyboard threw.
struct TypingQueue::TurnHandOver {
  TypingQueue* queue;
  ~TurnHandOver() { queue->handOver(); }
};

TypingQueue::TypingQueue(std::shared_ptr<KeyboardManager> keyboard, std::chrono::nanoseconds pause)
    : keyboard_(std::move(keyboard)), pause_(pause) {}

std::shared_ptr<TypingQueue> TypingQueue::create(std::shared_ptr<KeyboardManager> keyboard,
                                                 std::chrono::nanoseconds pause) {
  return std::shared_ptr<TypingQueue>(new TypingQueue(std::move(keyboard), pause));
}

void TypingQueue::handOver() {
  if (waiting_.empty()) {
    typing_ = false;
    return;
  }
  // The next text inherits the turn (typing_ stays true, so later arrivals
  // queue behind it) and starts in the next loop turn rather than on this
  // stack, which keeps the stack flat however many texts are waiting.
  auto next = waiting_.front();
  waiting_.pop_front();
  plovren::EventLoop::current().post([next] { next.resume(); });
}

plovren::Task<void> TypingQueue::type(std::u16string data) {
  // One text per code unit, taken once: the text is not looked at again.
  std::vector<std::u16string> characters;
  characters.reserve(data.size());
  for (char16_t unit : data) characters.emplace_back(1, unit);
  if (ListUtil::isEmpty(characters)) co_return;

  auto keepAlive = shared_from_this();
  if (typing_) {
    TurnAwaiter turn{this};
    co_await turn;
  }
  typing_ = true;
  TurnHandOver handOverWhenDone{this};

  for (const auto& character : characters) {
    // Non-digits are skipped without a pause; the parser has reported them.
    const auto digit = SafeUtil::stringToIntMaybeNull(character);
    if (!digit) continue;
    const auto key = digitKey(*digit);
    if (!key) continue;
    keyboard_->sendKey(*key);
    co_await plovren::delay(pause_);
  }
  keyboard_->sendKey(VirtualKey::VK_RETURN);
}
