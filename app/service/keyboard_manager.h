#pragma once
// KeyboardManager: types one character as if typed on the keyboard of the
// interactive desktop, into whichever window has the focus.
//
// The class has no state of its own; each platform supplies a back end:
//   SendInputKeyboard   Windows, user32 SendInput        (send_input_keyboard.*)
//   XTestKeyboard       Linux/X11, the XTEST extension    (xtest_keyboard.*)
//   RecordingKeyboard   tests: notes each key event       (recording_keyboard.*)
//   PrintingKeyboard    one line per key event            (printing_keyboard.*)

#include <memory>
#include <stdexcept>
#include <string>

#include "service/virtual_key.h"

// The platform cannot inject keys (no display, no XTEST, …); says why.
class KeyboardUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What became of one character handed to sendKey.
enum class KeyResult {
  taken,    // the system took every event of the stroke (which window got
            // them, and what it made of them, no back end can tell)
  refused,  // the system took none or not all of them, or nothing types the
            // character: it may be missing from the focused window
};

// Why the system refused a stroke, as far as the back end can tell.
struct KeyRefusal {
  enum class Cause {
    unknown,         // the system said no and gave no reason that can be read
    elevatedTarget,  // the focused window's program runs with higher rights
                     // (as administrator) and takes no keys from ours
    otherDesktop,    // the workstation is locked, or a secure desktop (a
                     // prompt for administrator rights) has the input
    ownWindow,       // the focus is on a window of this program itself
    noKey,           // nothing in the layout can type the character
  };
  Cause cause = Cause::unknown;
  // What the back end saw, for the console (e.g. the two integrity levels).
  std::string detail;
};

class KeyboardManager {
 public:
  virtual ~KeyboardManager() = default;

  // Types `character`: an ASCII digit u'0'…u'9', or u'\r' for Enter. The
  // back end chooses the key and the modifiers that give the character in
  // the layout active now, whatever the lock keys and the modifiers the user
  // holds (those are not left to change it). When it returns, the whole
  // stroke, press and release, has been handed to the system. Any other
  // character types nothing and is refused.
  virtual KeyResult sendKey(char16_t character) = 0;

  // Why the last stroke that sendKey refused was refused; asked right after
  // it, on the same thread, so that it sees the desktop as the stroke did.
  virtual KeyRefusal whyRefused() const { return {}; }

  // True while the keys would go to a window of this program itself (the
  // user clicked it, or is closing it): the typing holds its next key then.
  virtual bool focusIsOurs() const { return false; }

  // The real injector of this platform. Throws KeyboardUnavailable when the
  // platform offers none (checked once, here, rather than on every key).
  static std::shared_ptr<KeyboardManager> createSystem();
};
