#pragma once
// SendInputKeyboard: the Windows back end of KeyboardManager (user32 SendInput).

#ifdef _WIN32

#include "service/keyboard_manager.h"

class SendInputKeyboard : public KeyboardManager {
 public:
  // One zero-filled 40-byte INPUT record from the process heap per key; the
  // press and the release are two separate one-event SendInput calls, and
  // their results are not examined. Throws std::bad_alloc when the heap has
  // no room for the record, so that a typing sequence ends there.
  void sendKey(VirtualKey key) override;
};

#endif
