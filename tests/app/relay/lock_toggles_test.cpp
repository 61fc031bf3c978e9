// Caps Lock and Num Lock followed from key events: a press flips the toggle,
// the repeats of a held key and its release do not, other keys change
// nothing, and a seed replaces both the toggles and which keys are held.

#include "service/lock_toggles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys other than the two followed. Scroll Lock has a toggle of its own on a keyboard, yet its
// press must leave both toggles as they were and make key() return false.
constexpr std::uint32_t kShiftKey = 0x10;
constexpr std::uint32_t kScrollLockKey = 0x91;
constexpr std::uint32_t kDigitTwoKey = 0x32;

// One step and the toggles expected after it: a key event, or a seed.
struct Step {
  // Decides which fields the test reads: a press or release uses only `key`, a seed only `seedOn`
  // and `seedHeld`; `expected` is compared after all three.
  enum class Kind { press, release, seed } kind;
  std::uint32_t key = 0;
  LockKeys seedOn{}, seedHeld{};
  LockKeys expected{};
};

Step press(std::uint32_t key, LockKeys expected) { return {Step::Kind::press, key, {}, {}, expected}; }
Step release(std::uint32_t key, LockKeys expected) { return {Step::Kind::release, key, {}, {}, expected}; }
// Expects exactly `on`, since held keys do not show in the toggles. A wrong `held` comes out only
// at a later press: after seed(kCaps, kCaps) a press leaves kCaps, after seed(kCaps, kOff) it
// gives kOff.
Step seed(LockKeys on, LockKeys held) { return {Step::Kind::seed, 0, on, held, on}; }

// Caps Lock first, Num Lock second. The same values also stand for held keys: as the second
// argument of seed(), kCaps means that Caps Lock is down, whatever its toggle.
constexpr LockKeys kOff{false, false}, kCaps{true, false}, kNum{false, true}, kBoth{true, true};

struct ToggleCase {
  const char* name;
  std::vector<Step> steps;
};

// Steps build on one another within a case, and each case starts with both toggles off and no key
// held.
const ToggleCase kCases[] = {
    {"a press flips, its release does not",
     {press(kCapsLockKey, kCaps), release(kCapsLockKey, kCaps), press(kCapsLockKey, kOff),
      release(kCapsLockKey, kOff)}},
    {"the repeats of a held key do not flip it",
     {press(kCapsLockKey, kCaps), press(kCapsLockKey, kCaps), press(kCapsLockKey, kCaps), release(kCapsLockKey, kCaps),
      press(kCapsLockKey, kOff), press(kCapsLockKey, kOff)}},
    {"each lock key has its own toggle and its own held state",
     {press(kNumLockKey, kNum), press(kCapsLockKey, kBoth), press(kNumLockKey, kBoth), release(kNumLockKey, kBoth),
      press(kNumLockKey, kCaps), release(kCapsLockKey, kCaps), release(kNumLockKey, kCaps)}},
    {"other keys change nothing, Scroll Lock and Shift included",
     {press(kShiftKey, kOff), press(kScrollLockKey, kOff), press(kDigitTwoKey, kOff), release(kDigitTwoKey, kOff),
      press(kCapsLockKey, kCaps), press(kShiftKey, kCaps), release(kShiftKey, kCaps)}},
    {"a release never pressed changes nothing, and the next press flips",
     {release(kCapsLockKey, kOff), press(kCapsLockKey, kCaps)}},
    {"a seed replaces what was followed",
     {press(kCapsLockKey, kCaps), release(kCapsLockKey, kCaps), seed(kNum, kOff), press(kCapsLockKey, kBoth)}},
    {"a seed taken while the key is held: its repeats do not flip, the press after its release does",
     {seed(kCaps, kCaps), press(kCapsLockKey, kCaps), release(kCapsLockKey, kCaps), press(kCapsLockKey, kOff)}},
    {"a seed that finds the key up ends a hold whose release was missed",
     {press(kCapsLockKey, kCaps), seed(kCaps, kOff), press(kCapsLockKey, kOff)}},
};

TEST(LockToggles, FollowTheLockKeysFromTheirEvents) {
  EXPECT_EQ(LockToggles().on(), kOff);
  for (const ToggleCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that a key left held at the end of one, as in the repeats case,
    // cannot swallow the first press of the next.
    LockToggles toggles;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      if (step.kind == Step::Kind::seed) {
        toggles.seed(step.seedOn, step.seedHeld);
      } else {
        // The result tells whether the key is a lock key, not whether a toggle flipped: repeats
        // and releases of Caps Lock return true as well.
        const bool lockKey = step.key == kCapsLockKey || step.key == kNumLockKey;
        EXPECT_EQ(toggles.key(step.key, step.kind == Step::Kind::press ? KeyTransition::press : KeyTransition::release),
                  lockKey);
      }
      // Compared after each step, because two wrong flips would cancel out by the end of a case.
      EXPECT_EQ(toggles.on(), step.expected);
    }
  }
}

}  // namespace
