#pragma once
// A keyboard whose strokes the system stops taking from a chosen one on, as
// Windows does once a program with higher rights has the focus: the strokes
// taken go to a recording keyboard, the refused ones are refused with the
// reason given, and every call is counted.

#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

#include "service/keyboard_manager.h"
#include "service/recording_keyboard.h"

class RefusingKeyboard : public KeyboardManager {
 public:
  RefusingKeyboard(std::shared_ptr<RecordingKeyboard> taken, KeyRefusal why)
      : taken_(std::move(taken)), why_(std::move(why)) {}

  KeyResult sendKey(char16_t character) override {
    const auto call = calls_++;
    ownRefused_ = ownFocusChecks_ > 0;
    if (ownRefused_ || (call >= refuseFrom_ && call < refuseUntil_)) return KeyResult::refused;
    return taken_->sendKey(character);
  }
  KeyRefusal whyRefused() const override { return ownRefused_ ? KeyRefusal{KeyRefusal::Cause::ownWindow, {}} : why_; }
  // Our own window has the focus for the next `checks` questions; a stroke
  // asked for meanwhile is refused as the system's injector refuses it.
  bool focusIsOurs() const override {
    if (ownFocusChecks_ == 0) return false;
    --ownFocusChecks_;
    ++ownFocusAnswers_;
    return true;
  }
  void focusOursFor(std::size_t checks) { ownFocusChecks_ = checks; }
  // Times focusIsOurs() said yes.
  std::size_t ownFocusAnswers() const { return ownFocusAnswers_; }

  // The next `taken` strokes are taken, every one after them refused.
  void refuseAfter(std::size_t taken) {
    refuseFrom_ = calls_ + taken;
    refuseUntil_ = std::numeric_limits<std::size_t>::max();
  }
  // The next `taken` strokes are taken, the one after them refused, the
  // rest taken again.
  void refuseOnceAfter(std::size_t taken) {
    refuseFrom_ = calls_ + taken;
    refuseUntil_ = refuseFrom_ + 1;
  }
  void takeAll() { refuseFrom_ = std::numeric_limits<std::size_t>::max(); }
  // Strokes asked for, taken or refused.
  std::size_t calls() const { return calls_; }

 private:
  std::shared_ptr<RecordingKeyboard> taken_;
  KeyRefusal why_;
  std::size_t calls_ = 0;
  std::size_t refuseFrom_ = std::numeric_limits<std::size_t>::max();
  std::size_t refuseUntil_ = std::numeric_limits<std::size_t>::max();
  mutable std::size_t ownFocusChecks_ = 0;
  mutable std::size_t ownFocusAnswers_ = 0;
  bool ownRefused_ = false;
};
