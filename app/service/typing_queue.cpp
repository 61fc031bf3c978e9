#include "service/typing_queue.h"

#include <plovren/console_line.h>

#include <cstdio>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Skipped characters shown in the one report line of a text; the rest are
// only counted.
constexpr std::size_t shownSkipped = 8;

bool isAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// A code unit as it appears in a console line: printable ASCII as is,
// anything else escaped, so that a lone surrogate cannot garble the line.
std::string printable(char16_t unit) {
  if (unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'"') return std::string(1, static_cast<char>(unit));
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
  return escaped;
}

// One line for all the characters of a text that type no key; returns how
// many keys the text types before its Enter.
std::size_t reportSkipped(std::u16string_view text) {
  std::size_t skipped = 0;
  std::string shown;
  for (char16_t unit : text) {
    if (isAsciiDigit(unit)) continue;
    if (skipped++ < shownSkipped) shown += (shown.empty() ? "\"" : ", \"") + printable(unit) + "\"";
  }
  if (skipped == 0) return text.size();
  // Never waits on the console (see plovren/console_line.h).
  plovren::write_console_line("typing: skipped " + std::to_string(skipped) + " of " + std::to_string(text.size()) +
                              " characters, not digits: " + shown + (skipped > shownSkipped ? ", …" : ""));
  return text.size() - skipped;
}

std::string describe(const KeyRefusal& why) {
  std::string text;
  switch (why.cause) {
    case KeyRefusal::Cause::unknown:
      text = "no reason given";
      break;
    case KeyRefusal::Cause::elevatedTarget:
      text = "the focused program runs with higher rights";
      break;
    case KeyRefusal::Cause::otherDesktop:
      text = "the workstation is locked or a secure desktop has the input";
      break;
    case KeyRefusal::Cause::ownWindow:
      text = "the focus is on this program's own window";
      break;
    case KeyRefusal::Cause::noKey:
      text = "no key types the character";
      break;
  }
  return why.detail.empty() ? text : text + ": " + why.detail;
}

}  // namespace

// Suspends a text until the one before it has sent its Enter. Holds a plain
// pointer: the awaiting coroutine keeps the queue alive. Resumes with false
// when finish() dropped the text instead.
struct TypingQueue::TurnAwaiter {
  TypingQueue* queue;
  std::size_t digits;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) { queue->waiting_.push_back({awaiting, digits}); }
  bool await_resume() const noexcept { return queue->turnGranted_; }
};

// The pause after a digit: a timer on the loop, or, once finish() has begun,
// a plain wait on this thread (no wait at all after the drain time).
struct TypingQueue::Pause {
  TypingQueue* queue;
  // A pause to wait for the focus: kept after the drain time too, which the
  // wait's own bound ends.
  bool pastDrain = false;
  bool await_ready() const {
    if (!queue->finishing_) return false;
    queue->pauseWhileFinishing(pastDrain);
    return true;
  }
  void await_suspend(std::coroutine_handle<> awaiting) {
    queue->paused_ = awaiting;
    queue->pauseEnd_ = Clock::now() + queue->pause_;
    queue->pauseTimer_ = plovren::EventLoop::current().call_later(queue->pause_, [queue = queue, awaiting] {
      if (queue->paused_ != awaiting) return;
      queue->paused_ = {};
      awaiting.resume();
    });
  }
  void await_resume() const noexcept {}
};

// A text's share of the bound, held from its acceptance to its end (Enter,
// a failed key or a drop). With the turn, it also passes the turn on.
struct TypingQueue::Hold {
  TypingQueue* queue;
  std::size_t keys;
  bool hasTurn = false;
  Hold(TypingQueue* q, std::size_t k) : queue(q), keys(k) { queue->keysHeld_ += keys; }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold() {
    queue->keysHeld_ -= keys;
    if (hasTurn) queue->handOver();
  }
};

TypingQueue::TypingQueue(std::shared_ptr<KeyboardManager> keyboard, std::chrono::nanoseconds pause, Limits limits)
    : keyboard_(std::move(keyboard)), pause_(pause), limits_(limits) {}

std::shared_ptr<TypingQueue> TypingQueue::create(std::shared_ptr<KeyboardManager> keyboard,
                                                 std::chrono::nanoseconds pause) {
  return create(std::move(keyboard), pause, Limits{});
}

std::shared_ptr<TypingQueue> TypingQueue::create(std::shared_ptr<KeyboardManager> keyboard,
                                                 std::chrono::nanoseconds pause, Limits limits) {
  return std::shared_ptr<TypingQueue>(new TypingQueue(std::move(keyboard), pause, limits));
}

std::optional<std::string> TypingQueue::refusal(std::size_t length) const {
  if (finishing_) return "typing has ended";
  if (length > limits_.maxLength)
    return "the barcode has " + std::to_string(length) + " characters, more than " + std::to_string(limits_.maxLength);
  if (keysHeld_ + length + 1 > limits_.maxKeys)
    return std::to_string(keysHeld_) + " keys are waiting; " + std::to_string(length + 1) +
           " more would pass the bound of " + std::to_string(limits_.maxKeys);
  return std::nullopt;
}

void TypingQueue::handOver() {
  // While finishing, finish() itself gives the waiting texts their turns.
  if (finishing_ || waiting_.empty()) {
    typing_ = false;
    return;
  }
  // The next text inherits the turn (typing_ stays true, so later arrivals
  // queue behind it) and starts in the next loop turn rather than on this
  // stack, which keeps the stack flat however many texts are waiting.
  plovren::EventLoop::current().post([self = shared_from_this()] { self->resumeNext(); });
}

void TypingQueue::resumeNext() {
  if (finishing_) return;
  if (waiting_.empty()) {
    typing_ = false;
    return;
  }
  auto next = waiting_.front().text;
  waiting_.pop_front();
  turnGranted_ = true;
  next.resume();
}

void TypingQueue::pauseWhileFinishing(bool pastDrain) const {
  if (pastDrain || Clock::now() + pause_ <= drainDeadline_) std::this_thread::sleep_for(pause_);
}

plovren::Task<void> TypingQueue::type(std::u16string data, FirstKey* firstKey) {
  if (firstKey) *firstKey = FirstKey::none;
  if (data.empty()) co_return;
  if (auto why = refusal(data.size())) throw TypingRefused(*why);
  const auto digits = reportSkipped(data);

  auto keepAlive = shared_from_this();
  Hold hold(this, data.size() + 1);
  if (typing_) {
    if (firstKey) *firstKey = FirstKey::waiting;
    firstKey = nullptr;                                  // the caller has gone on by the time this resumes
    if (!co_await TurnAwaiter{this, digits}) co_return;  // dropped by finish()
  }
  typing_ = true;
  hold.hasTurn = true;

  // The first key is pressed before the first suspension: while the caller
  // still waits for type() to return, so that it can answer on its result.
  std::size_t pressed = 0;
  for (char16_t unit : data) {
    // Everything but an ASCII digit is skipped without a pause; the report
    // above named it.
    if (!isAsciiDigit(unit)) continue;
    if (pressed > 0 && keyboard_->focusIsOurs()) co_await holdWhileFocusIsOurs();
    const bool taken = press(unit, pressed++, digits + 1);
    if (firstKey) *firstKey = taken ? FirstKey::taken : FirstKey::refused;
    firstKey = nullptr;
    // A refused key ends the text: what follows would land wherever the
    // system now sends keys, without the digits before it.
    if (!taken) co_return;
    co_await Pause{this};
  }
  if (pressed > 0 && keyboard_->focusIsOurs()) co_await holdWhileFocusIsOurs();
  const bool taken = press(u'\r', pressed, digits + 1);
  if (firstKey) *firstKey = taken ? FirstKey::taken : FirstKey::refused;
}

plovren::Task<void> TypingQueue::holdWhileFocusIsOurs() {
  const auto until = Clock::now() + limits_.ownFocusWait;
  do {
    co_await Pause{this, true};
  } while (keyboard_->focusIsOurs() && Clock::now() < until);
}

bool TypingQueue::press(char16_t unit, std::size_t pressed, std::size_t keys) {
  if (keyboard_->sendKey(unit) == KeyResult::taken) return true;
  const KeyRefusal why = keyboard_->whyRefused();
  plovren::write_console_line("typing: the system refused key " + std::to_string(pressed + 1) + " of " +
                              std::to_string(keys) + " (" + describe(why) + "); the barcode stops there: " +
                              std::to_string(keys - pressed) + " key(s), its Enter included, not typed");
  if (onRefused_) onRefused_(why);
  return false;
}

TypingQueue::FinishReport TypingQueue::finish(std::chrono::nanoseconds drainTime) {
  FinishReport report;
  if (finishing_) return report;
  finishing_ = true;
  drainDeadline_ = Clock::now() + drainTime;
  if (paused_) {
    // The text being typed goes on here, on this stack, to its Enter.
    pauseTimer_.cancel();
    if (pauseEnd_ <= drainDeadline_) std::this_thread::sleep_until(pauseEnd_);
    auto current = std::exchange(paused_, {});
    report.finishedCurrent = true;
    current.resume();
  }
  // A waiting text is typed only when all of it, pauses included, fits in
  // what is left of the drain time; from the first that does not, the rest
  // are dropped, so that none is typed out of its order.
  bool fits = true;
  while (!waiting_.empty()) {
    const auto next = waiting_.front();
    waiting_.pop_front();
    fits = fits && Clock::now() + pause_ * static_cast<std::int64_t>(next.digits) <= drainDeadline_;
    turnGranted_ = fits;
    ++(turnGranted_ ? report.typed : report.dropped);
    next.text.resume();
  }
  typing_ = false;
  return report;
}
