#pragma once
// LockToggles: Caps Lock and Num Lock followed from the desktop's key events,
// the way the system itself toggles them: a lock key's press flips its
// toggle, the repeats while it is held and its release do not. A seed taken
// from a view known to be current replaces what was followed so far.

#include <cstdint>

#include "service/keyboard_layout.h"

// The Windows virtual-key codes of the two lock keys.
inline constexpr std::uint32_t kCapsLockKey = 0x14;
inline constexpr std::uint32_t kNumLockKey = 0x90;

enum class KeyTransition { press, release };

class LockToggles {
 public:
  // Both lock keys up, both toggles off, until seeded.
  LockToggles() = default;

  // Takes the toggles and which lock keys are held down from a current view
  // (a seed while a lock key is held keeps its next repeats from flipping it).
  void seed(LockKeys on, LockKeys held);
  // One key event of the desktop, repeats included; true when it was a lock
  // key's (whether or not it flipped the toggle). Other keys change nothing.
  bool key(std::uint32_t virtualKey, KeyTransition transition);
  // The toggles as followed.
  LockKeys on() const { return on_; }

 private:
  LockKeys on_;
  LockKeys held_;
};
