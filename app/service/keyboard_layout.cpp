#include "service/keyboard_layout.h"

#include <algorithm>

namespace {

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
