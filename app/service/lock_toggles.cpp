/*
 * Flips a lock key's toggle only when the key goes from up to down, so the held state decides
 * whether a press counts.
 */
#include "service/lock_toggles.h"

void LockToggles::seed(LockKeys on, LockKeys held) {
  on_ = on;
  held_ = held;
}

bool LockToggles::key(std::uint32_t virtualKey, KeyTransition transition) {
  bool* toggle = nullptr;
  bool* held = nullptr;
  if (virtualKey == kCapsLockKey) {
    toggle = &on_.caps;
    held = &held_.caps;
  } else if (virtualKey == kNumLockKey) {
    toggle = &on_.num;
    held = &held_.num;
  } else {
    return false;
  }
  // From off, press, repeat, release leaves the toggle on; the next press turns it off.
  const bool press = transition == KeyTransition::press;
  // A press of a key already down is the keyboard's repeat.
  if (press && !*held) *toggle = !*toggle;
  *held = press;
  return true;
}
