#pragma once
// TypingQueue: types barcodes as key presses, one barcode at a time.
//
// Each text is walked by UTF-16 code unit; every ASCII digit is typed
// through the KeyboardManager and followed by a pause (20 ms), every other
// unit is skipped, and an Enter ends the text. A key that the system refuses
// (KeyResult::refused) ends its text there: the rest of it, Enter included,
// is dropped, one console line says so, and the refusal handler is told
// why. Before each key but a text's first, the typing holds while the focus
// is on the program's own window (the user clicked it, or is closing it,
// which hides it and hands the focus back), for at most Limits::ownFocusWait. Texts are typed whole in the order they
// arrive: a text that comes while another is being typed waits and starts right after that one's Enter, so that two
// barcodes never mix their keys in the focused window. While nothing is being typed, the first key of a new text is
// pressed before type() returns, and type() tells how the system took it.
//
// The queue is bounded, so that no client can queue hours of typing: one
// text may hold at most Limits::maxLength code units, and all texts accepted
// and not yet finished at most Limits::maxKeys code units plus one Enter
// each (every unit is at most one key, so this bounds both the memory and the
// typing time). refusal() says why a text does not fit; type() refuses one that
// does not. Each text is stored once, as it came.
//
// Skipped characters are reported on the console with one line per text (a
// count and the first few), however many there are.
//
// The queue outlives its owner when needed: a sequence in progress keeps the
// queue (and the keyboard) alive until its Enter. finish() ends the queue's
// work at once for an owner that is going away: the text being typed runs to
// its Enter, the waiting ones are typed while the drain time lasts, the rest
// are dropped, and no suspended sequence is left behind.

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <plovren/event_loop.h>
#include <plovren/task.h>

#include "service/keyboard_manager.h"

// type() was given a text that the queue's bounds do not admit.
class TypingRefused : public std::length_error {
 public:
  using std::length_error::length_error;
};

class TypingQueue : public std::enable_shared_from_this<TypingQueue> {
 public:
  static constexpr std::chrono::milliseconds defaultPause{20};

  struct Limits {
    // Code units of one text: well above the 7,089 digits of the largest
    // two-dimensional symbol, and about 2.7 minutes of typing.
    std::size_t maxLength = 8192;
    // Code units plus one Enter per text, over every text accepted and not
    // finished: about 5 minutes of typing at 20 ms a key.
    std::size_t maxKeys = 15000;
    // How long a text that has begun holds its next key while the focus is
    // on a window of this program (KeyboardManager::focusIsOurs), checked
    // every pause; past it the key is pressed, and refused.
    std::chrono::nanoseconds ownFocusWait = std::chrono::seconds(5);
  };

  // What finish() did with the texts it found.
  struct FinishReport {
    bool finishedCurrent = false;  // a text was being typed and got its Enter
    std::size_t typed = 0;         // waiting texts typed within the drain time
    std::size_t dropped = 0;       // waiting texts never typed
  };

  // How the first key of a text fared, as type() returns.
  enum class FirstKey {
    none,     // no key: the text was empty or refused by the bounds
    waiting,  // another text is being typed; this one waits for its turn
    taken,    // the system took the first key
    refused,  // the system refused it: nothing of the text is typed
  };

  // Told of each text that a refused key ended, with the keyboard's reason.
  using RefusalHandler = std::function<void(const KeyRefusal&)>;

  static std::shared_ptr<TypingQueue> create(std::shared_ptr<KeyboardManager> keyboard,
                                             std::chrono::nanoseconds pause = defaultPause);
  static std::shared_ptr<TypingQueue> create(std::shared_ptr<KeyboardManager> keyboard, std::chrono::nanoseconds pause,
                                             Limits limits);

  // Why a text of this many code units would be refused now; absent when it
  // would be accepted.
  std::optional<std::string> refusal(std::size_t length) const;

  // Types `data` (see above). The task finishes after the text's Enter, or
  // at the key the system refused; an
  // empty text finishes at once without any key, not even Enter. A text that
  // refusal() does not admit ends the task with TypingRefused, typing nothing
  // and leaving the queue as it was. When `firstKey` is given, it holds how
  // the first key fared when type() returns (it is not written after that).
  // Must be called on an EventLoop's thread.
  plovren::Task<void> type(std::u16string data, FirstKey* firstKey = nullptr);

  // The handler told of refused keys (none: only the console line); called
  // on the loop's thread, or inside finish().
  void onRefused(RefusalHandler handler) { onRefused_ = std::move(handler); }

  // Ends the queue's work before its owner goes (see above); blocks the
  // calling thread while it types. The text being typed goes on to its
  // Enter, with its pauses until `drainTime` has passed and without them
  // after that. Each waiting text is typed, pauses included, if all of it
  // fits in what is left of `drainTime`; from the first that does not, the
  // rest are dropped. Later texts are refused.
  FinishReport finish(std::chrono::nanoseconds drainTime);

  // True from the first key of a text until the queue has nothing left.
  bool typing() const { return typing_; }
  // Texts waiting for their turn.
  std::size_t waiting() const { return waiting_.size(); }
  // Code units plus Enters of the texts accepted and not finished.
  std::size_t keysHeld() const { return keysHeld_; }

 private:
  TypingQueue(std::shared_ptr<KeyboardManager> keyboard, std::chrono::nanoseconds pause, Limits limits);

  struct TurnAwaiter;
  struct Pause;
  struct Hold;
  void handOver();
  void resumeNext();
  void pauseWhileFinishing(bool pastDrain) const;
  // Presses one key of a text; false when the system refused it, after
  // reporting that. `pressed` counts the text's keys so far, `keys` is all of
  // them, Enter included.
  bool press(char16_t unit, std::size_t pressed, std::size_t keys);
  // Called when the focus is on our own window: waits, pause by pause, until
  // it is not (or the bound has passed). Kept out of the per-key path.
  plovren::Task<void> holdWhileFocusIsOurs();

  std::shared_ptr<KeyboardManager> keyboard_;
  RefusalHandler onRefused_;
  std::chrono::nanoseconds pause_;
  Limits limits_;
  bool typing_ = false;
  std::size_t keysHeld_ = 0;
  struct Waiting {
    std::coroutine_handle<> text;
    std::size_t digits;  // keys before its Enter, each followed by a pause
  };
  std::deque<Waiting> waiting_;
  // The text in its pause, and the timer that will resume it.
  std::coroutine_handle<> paused_;
  plovren::TimerHandle pauseTimer_;
  std::chrono::steady_clock::time_point pauseEnd_;
  // Set by finish(): pauses no longer wait on the loop.
  bool finishing_ = false;
  std::chrono::steady_clock::time_point drainDeadline_;
  // What a waiting text finds when it resumes: its turn, or dropped.
  bool turnGranted_ = true;
};
