/*
 * Picks the cheapest stroke for a character from a table of keys, and remembers the digit strokes
 * of each layout. The two parts meet only through the resolver given to the cache.
 */
#include "service/keyboard_layout.h"

#include <algorithm>

namespace {

// The position in the list is the cost: none 0, Shift 1, Shift with level3 4. An unlisted
// combination gets 6, behind all others.
std::size_t cost(Modifiers held) {
  const auto* found = std::find(kModifierCombinations.begin(), kModifierCombinations.end(), held);
  return static_cast<std::size_t>(found - kModifierCombinations.begin());
}

}  // namespace

std::optional<KeyStroke> strokeFor(char32_t character, std::span<const LayoutKey> keys) {
  std::optional<KeyStroke> best;
  std::size_t bestCost = 0;
  for (const LayoutKey& key : keys) {
    for (const KeyOutcome& outcome : key.outcomes) {
      // Zero marks "no character" in the table, so it never matches.
      if (character == 0 || outcome.character != character) continue;
      const std::size_t c = cost(outcome.held);
      if (!best || c < bestCost) {
        best = KeyStroke{key.code, outcome.held};
        bestCost = c;
      }
    }
  }
  return best;
}

std::optional<KeyStroke> DigitStrokeCache::stroke(std::uintptr_t layout, LockKeys locks, int digit) {
  auto found = layouts_.find(layout);
  if (found == layouts_.end()) {
    std::array<Digits, 4> states;
    for (int state = 0; state < 4; ++state) states[state] = resolve_(layout, {(state & 1) != 0, (state & 2) != 0});
    found = layouts_.emplace(layout, states).first;
  }
  // Num Lock alone gives index 2, matching the bits decoded above; `digit` must be 0 to 9.
  return found->second[(locks.caps ? 1 : 0) + (locks.num ? 2 : 0)][static_cast<std::size_t>(digit)];
}
