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
//
// What the hook does not see (a toggle changed on another desktop such as
// the lock screen, or while no hook ran) is set right by a seed: the key
// state of the thread that owns the foreground window is current, so while
// a window of this process is in front its thread's view is taken.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "service/keyboard_layout.h"

class LockKeyWatch {
 public:
  // Installs the hook on a new thread; seeds the toggles from the calling
  // thread's key state, then asks for a seed from our own window's thread
  // (seedFromOwnWindow).
  LockKeyWatch();
  // Removes the hooks and ends the thread.
  ~LockKeyWatch();
  LockKeyWatch(const LockKeyWatch&) = delete;
  LockKeyWatch& operator=(const LockKeyWatch&) = delete;

  // False when the system refused the hook: the toggles are then the calling
  // thread's view, as read by locks().
  bool hooked() const;
  // The toggles now; asked from any thread.
  LockKeys locks() const;
  // When a window of this process is in front: seeds the toggles from its
  // thread's key state, at once when that is the calling thread, otherwise
  // as that thread next reads a message (a message hook on it, installed
  // once per thread). The view is taken only when no key message waits in
  // that thread's queue, as it would lag behind. True when a seed was taken
  // or asked for.
  bool seedFromOwnWindow();

  // What the watch has seen so far: lock-key events from the hook, and seeds
  // taken after the first.
  struct Seen {
    std::uint64_t lockKeyEvents = 0;
    std::uint64_t seeds = 0;
  };
  Seen seen() const;
  // Waits up to `timeout` until `done(seen())`; true when it came.
  bool waitUntil(const std::function<bool(const Seen&)>& done, std::chrono::milliseconds timeout) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
