#pragma once
// The pure part of typing a character on whatever keyboard layout is active:
// which key, and which modifiers held around it, give that character. Each
// platform back end describes the keys that carry the character (what each
// key gives under each combination of modifiers held, with the lock keys as
// they are at that moment); the choice among them is made here, alike on
// every platform, so that it can be checked on a table of layouts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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
