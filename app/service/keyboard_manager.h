#pragma once
// KeyboardManager: presses and releases one key as if typed on the keyboard
// of the interactive desktop, into whichever window has the focus.
//
// The class has no state of its own; each platform supplies a back end:
//   SendInputKeyboard   Windows, user32 SendInput        (send_input_keyboard.*)
//   XTestKeyboard       Linux/X11, the XTEST extension    (xtest_keyboard.*)
//   RecordingKeyboard   tests: notes each key event       (recording_keyboard.*)

#include <memory>
#include <stdexcept>

#include "service/virtual_key.h"

// The platform cannot inject keys (no display, no XTEST, …); says why.
class KeyboardUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyboardManager {
 public:
  virtual ~KeyboardManager() = default;

  // Presses and releases `key`; when it returns both events have been handed
  // to the system. Failures of the system's input call are not reported.
  virtual void sendKey(VirtualKey key) = 0;

  // The real injector of this platform. Throws KeyboardUnavailable when the
  // platform offers none (checked once, here, rather than on every key).
  static std::shared_ptr<KeyboardManager> createSystem();
};
