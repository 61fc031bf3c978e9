#pragma once
// SendInputKeyboard: the Windows back end of KeyboardManager (user32 SendInput).

#include "service/keyboard_manager.h"

class SendInputKeyboard : public KeyboardManager {
 public:
  // Types the key's character in the keyboard layout of the foreground
  // window's thread, whatever the lock keys.
  //
  // Where the layout gives the digit (or Enter) on the key itself and the
  // user holds no modifier, this is one zero-filled 40-byte INPUT record from
  // the process heap, sent as two separate one-event SendInput calls: the
  // press and the release of the virtual key. Otherwise one SendInput call
  // carries the whole stroke, so that no real key press can come between its
  // events: modifier keys the user holds are lifted, Shift and/or AltGr are
  // pressed, the key pressed and released, the added modifiers released in
  // reverse order and the user's pressed again. A digit that no key of the
  // layout gives is sent as a Unicode character event. SendInput's results
  // are not examined. Throws std::bad_alloc when the heap has no room for the
  // record, so that a typing sequence ends there.
  void sendKey(VirtualKey key) override;
};
