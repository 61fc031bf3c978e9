#pragma once
// TypingQueue: types barcodes as key presses, one barcode at a time.
//
// Each text is walked by UTF-16 code unit; every ASCII digit is pressed and
// released and followed by a pause (20 ms), every other unit is skipped, and
// an Enter ends the text. Texts are typed whole in the order they arrive: a
// text that comes while another is being typed waits and starts right after
// that one's Enter, so that two barcodes never mix their keys in the focused
// window. While nothing is being typed, the first key of a new text is
// pressed before type() returns.
//
// The queue outlives its owner when needed: a sequence in progress keeps the
// queue (and the keyboard) alive until its Enter, and is never cancelled.

#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <string>

#include <plovren/task.h>

#include "service/keyboard_manager.h"

class TypingQueue : public std::enable_shared_from_this<TypingQueue> {
 public:
  static constexpr std::chrono::milliseconds defaultPause{20};

  static std::shared_ptr<TypingQueue> create(std::shared_ptr<KeyboardManager> keyboard,
                                             std::chrono::nanoseconds pause = defaultPause);

  // Types `data` (see above). The task finishes after the text's Enter; an
  // empty text finishes at once without any key, not even Enter. Must be
  // called on an EventLoop's thread.
  plovren::Task<void> type(std::u16string data);

  // True from the first key of a text until the queue has nothing left.
  bool typing() const { return typing_; }
  // Texts waiting for their turn.
  std::size_t waiting() const { return waiting_.size(); }

 private:
  TypingQueue(std::shared_ptr<KeyboardManager> keyboard, std::chrono::nanoseconds pause);

  struct TurnAwaiter;
  struct TurnHandOver;
  void handOver();

  std::shared_ptr<KeyboardManager> keyboard_;
  std::chrono::nanoseconds pause_;
  bool typing_ = false;
  std::deque<std::coroutine_handle<>> waiting_;
};
