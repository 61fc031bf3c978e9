#pragma once
// SendInputKeyboard: the Windows back end of KeyboardManager (user32 SendInput).

#include "service/keyboard_layout.h"
#include "service/keyboard_manager.h"
#include "service/lock_key_watch.h"

class SendInputKeyboard : public KeyboardManager {
 public:
  SendInputKeyboard();

  // Types the character in the keyboard layout of the foreground window's
  // thread, whatever the lock keys; modifier keys the user holds are lifted
  // for the stroke and pressed again after it, so that no shortcut comes of
  // it. No real key press comes between the events of a stroke that holds
  // or lifts modifiers. Taken when SendInput inserted every event of the
  // stroke; refused when it inserted fewer (input blocked by a window of
  // higher integrity, or by another desktop such as the lock screen), and
  // refused without a key when the foreground window is one of this
  // process's own. Throws
  // std::bad_alloc when memory runs out, so that a typing sequence ends there.
  KeyResult sendKey(char16_t character) override;
  KeyRefusal whyRefused() const override { return lastRefusal_; }
  bool focusIsOurs() const override;

 private:
  KeyResult refuse(KeyRefusal why);

  KeyRefusal lastRefusal_;
  // Each layout's digits, resolved when the layout is first typed into.
  DigitStrokeCache digits_;
  // Caps Lock and Num Lock, which change what the digit keys type on some
  // layouts, as the desktop has them: this thread's own key state is stale
  // while another program's window is in front. Seeded anew from our own
  // window's thread whenever a window of ours is in front when a key is due.
  mutable LockKeyWatch locks_;
};
