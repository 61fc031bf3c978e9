#pragma once
// The pure part of typing a character on whatever keyboard layout is active:
// which key, and which modifiers held around it, give that character. Each
// platform back end describes the keys that carry the character (what each
// key gives under each combination of modifiers held, with the lock keys as
// they are at that moment); the choice among them is made here, alike on
// every platform, so that it can be checked on a table of layouts.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// Modifiers the typing may hold down around a key, as bits.
enum class Modifiers : std::uint8_t {
  none = 0,
  shift = 1,
  level3 = 2,  // AltGr: Ctrl+Alt on Windows, ISO_Level3_Shift on X11
  level5 = 4,  // X11 only
};

constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Modifiers set, Modifiers one) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(one)) != 0;
}

// The combinations a back end describes, cheapest first: fewer modifiers
// first, Shift before the other levels.
inline constexpr std::array<Modifiers, 6> kModifierCombinations = {
    Modifiers::none,
    Modifiers::shift,
    Modifiers::level3,
    Modifiers::level5,
    Modifiers::shift | Modifiers::level3,
    Modifiers::shift | Modifiers::level5,
};

// What one key gives while `held` is held down (0 when it gives no character).
struct KeyOutcome {
  Modifiers held;
  char32_t character;
};

// One key of the layout: the platform's code for it (a Windows virtual key or
// an X keycode) and what it gives under each combination described.
struct LayoutKey {
  std::uint32_t code;
  std::vector<KeyOutcome> outcomes;
};

// The key to press and the modifiers to hold around it.
struct KeyStroke {
  std::uint32_t code;
  Modifiers held;
  bool operator==(const KeyStroke&) const = default;
};

// The stroke that types `character`: among all outcomes that give it, the one
// with the cheapest modifiers (in the order of kModifierCombinations); on a
// tie the key listed first. Absent when no key gives the character.
std::optional<KeyStroke> strokeFor(char32_t character, std::span<const LayoutKey> keys);

// The lock keys that change what a key types.
struct LockKeys {
  bool caps = false;
  bool num = false;
  bool operator==(const LockKeys&) const = default;
};

// The strokes of the ten digits in each layout the typing has met, kept by
// the layout's handle. A layout is resolved once, when it is first seen, for
// every lock state at once: after that a key costs no look-up, and the
// system is asked about a layout's keys once rather than on every key (on
// Windows before 10 version 1607 that look-up may take a dead key that the
// user left pending). A layout switched to while running is a new handle,
// resolved when it is first typed into.
class DigitStrokeCache {
 public:
  // The stroke of each digit 0…9 under one lock state; absent where no key
  // gives the digit.
  using Digits = std::array<std::optional<KeyStroke>, 10>;
  using Resolve = std::function<Digits(std::uintptr_t layout, LockKeys locks)>;

  explicit DigitStrokeCache(Resolve resolve) : resolve_(std::move(resolve)) {}

  // The stroke of `digit` (0…9) in `layout` with `locks`.
  std::optional<KeyStroke> stroke(std::uintptr_t layout, LockKeys locks, int digit);
  // Layouts resolved so far.
  std::size_t resolved() const { return layouts_.size(); }

 private:
  Resolve resolve_;
  // Per layout, the digits under each lock state (index caps + 2 × num).
  std::map<std::uintptr_t, std::array<Digits, 4>> layouts_;
};
