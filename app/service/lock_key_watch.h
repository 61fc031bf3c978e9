#pragma once
// LockKeyWatch (Windows): Caps Lock and Num Lock as the desktop has them now,
// for a thread that reads no keyboard input of its own. The system keeps key
// state per thread input, brought up to date only as that thread reads key
// messages, so a thread typing into another program's window would see it
// stale. A thread of the watch's own runs a low-level keyboard hook, which
// every key event of the desktop passes, physical or injected, before it
// reaches the focused window's queue, and follows the toggles from those
// events (LockToggles). Its own thread, so that a busy caller never holds up
// the user's keyboard.

#include <chrono>
#include <cstdint>
#include <memory>

#include "service/keyboard_layout.h"

class LockKeyWatch {
 public:
  // Installs the hook on a new thread and seeds the toggles from the calling
  // thread's key state.
  LockKeyWatch();
  // Removes the hook and ends the thread.
  ~LockKeyWatch();
  LockKeyWatch(const LockKeyWatch&) = delete;
  LockKeyWatch& operator=(const LockKeyWatch&) = delete;

  // False when the system refused the hook: the toggles are then the calling
  // thread's view, as read by locks().
  bool hooked() const;
  // The toggles now; asked from any thread.
  LockKeys locks() const;
  // Seeds the toggles anew from the calling thread's key state when that is
  // current: a window of this thread is in front and no key message waits in
  // its queue. True when it did.
  bool reseedIfCurrent();

  // Lock-key events the hook has seen so far, and a wait (up to `timeout`)
  // until it has seen `count`; true when it has.
  std::uint64_t lockKeyEvents() const;
  bool waitForLockKeyEvents(std::uint64_t count, std::chrono::milliseconds timeout) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
