// Which key and which modifiers type each digit, on a table of layouts as a
// back end describes them: the top row's keys with what each gives under
// each combination of modifiers, with the lock keys as they are.

#include "service/keyboard_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Codes of the top row's keys, in the order of the characters below
// (the Windows virtual keys of 1 … 9 and 0).
constexpr std::uint32_t kTopRow[10] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30};

// A layout's top row: for each combination described, the ten characters
// its keys give (a space: nothing).
using TopRow = std::map<Modifiers, std::u32string>;

std::vector<LayoutKey> describe(const TopRow& row) {
  std::vector<LayoutKey> keys;
  for (std::size_t i = 0; i < 10; ++i) {
    LayoutKey key{kTopRow[i], {}};
    for (const auto& [held, characters] : row)
      key.outcomes.push_back({held, characters[i] == U' ' ? char32_t{0} : characters[i]});
    keys.push_back(key);
  }
  return keys;
}

struct LayoutCase {
  const char* name;
  TopRow row;
  Modifiers digitsNeed;
};

const Modifiers kNone = Modifiers::none, kShift = Modifiers::shift, kLevel3 = Modifiers::level3;

TEST(KeyboardLayout, EachDigitOnItsTopRowKeyWithTheModifiersThatGiveIt) {
  const std::vector<LayoutCase> cases = {
      {"us", {{kNone, U"1234567890"}, {kShift, U"!@#$%^&*()"}}, kNone},
      {"de, whose AltGr gives superscript digits",
       {{kNone, U"1234567890"}, {kShift, U"!\"§$%&/()="}, {kLevel3, U"¹²³¼½¬{[]}"}},
       kNone},
      {"fr", {{kNone, U"&é\"'(-è_çà"}, {kShift, U"1234567890"}, {kLevel3, U" ~#{[|`\\^@"}}, kShift},
      {"fr with Caps Lock acting on the top row", {{kNone, U"1234567890"}, {kShift, U"&é\"'(-è_çà"}}, kNone},
      {"be", {{kNone, U"&é\"'(§è!çà"}, {kShift, U"1234567890"}, {kLevel3, U"|@#{[^{}{}"}}, kShift},
      {"cz", {{kNone, U"+ěščřžýáíé"}, {kShift, U"1234567890"}}, kShift},
      {"digits on AltGr only", {{kNone, U"ąčęėįšųū„“"}, {kShift, U"ĄČĘĖĮŠŲŪ“”"}, {kLevel3, U"1234567890"}}, kLevel3},
      {"digits on Shift+AltGr only",
       {{kNone, U"ąčęėįšųū„“"}, {kShift, U"ĄČĘĖĮŠŲŪ“”"}, {kShift | kLevel3, U"1234567890"}},
       kShift | kLevel3},
      {"digits on both levels: the cheaper wins", {{kShift, U"1234567890"}, {kNone, U"1234567890"}}, kNone},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto keys = describe(c.row);
    for (int i = 0; i < 10; ++i) {
      const char32_t digit = U"1234567890"[i];
      EXPECT_EQ(strokeFor(digit, keys), (KeyStroke{kTopRow[i], c.digitsNeed})) << "digit " << char(digit);
    }
  }
}

TEST(KeyboardLayout, TheCheapestKeyWinsAndTheFirstListedOnATie) {
  // A keypad-like key that needs Shift, listed before a key giving 7 alone.
  const std::vector<LayoutKey> keys = {
      {0x67, {{kNone, U'x'}, {kShift, U'7'}}},
      {0x37, {{kNone, U'7'}}},
      {0x99, {{kNone, U'7'}}},
  };
  EXPECT_EQ(strokeFor(U'7', keys), (KeyStroke{0x37, kNone}));
}

TEST(KeyboardLayout, NoKeyGivesTheCharacter) {
  const auto keys = describe({{kNone, U"1234 67890"}, {kShift, U"!@#$ ^&*()"}});
  EXPECT_EQ(strokeFor(U'5', keys), std::nullopt);
  // Keys that give nothing never match the character 0 either.
  EXPECT_EQ(strokeFor(U'\0', keys), std::nullopt);
  EXPECT_EQ(strokeFor(U'1', {}), std::nullopt);
}

}  // namespace

// Each layout is resolved once, for every lock state, the first time it is
// typed into; switching between layouts while running types each one's
// digits with its own strokes, and a new layout is resolved when it comes.
TEST(KeyboardLayout, DigitStrokesAreResolvedOncePerLayoutAndFollowASwitch) {
  constexpr std::uintptr_t us = 0x04090409, fr = 0x040C040C, de = 0x04070407;
  std::vector<std::pair<std::uintptr_t, LockKeys>> asked;
  DigitStrokeCache cache([&](std::uintptr_t layout, LockKeys locks) {
    asked.push_back({layout, locks});
    // fr: the digits need Shift, except with Caps Lock on (as Windows'
    // French layout has it); the others: plain keys.
    const Modifiers held = layout == fr && !locks.caps ? kShift : kNone;
    DigitStrokeCache::Digits digits;
    for (std::size_t d = 0; d < 10; ++d) digits[d] = KeyStroke{static_cast<std::uint32_t>(0x30 + d), held};
    if (layout == de) digits[7] = std::nullopt;  // as if no key gave 7 there
    return digits;
  });
  struct Step {
    std::uintptr_t layout;
    LockKeys locks;
    int digit;
    std::optional<KeyStroke> stroke;
    std::size_t resolved;
  };
  const LockKeys off{}, caps{true, false};
  const std::vector<Step> steps = {
      {us, off, 4, KeyStroke{0x34, kNone}, 1},  {fr, off, 4, KeyStroke{0x34, kShift}, 2},
      {fr, caps, 0, KeyStroke{0x30, kNone}, 2}, {us, caps, 9, KeyStroke{0x39, kNone}, 2},
      {fr, off, 9, KeyStroke{0x39, kShift}, 2}, {de, off, 7, std::nullopt, 3},
      {de, off, 1, KeyStroke{0x31, kNone}, 3},  {us, off, 1, KeyStroke{0x31, kNone}, 3},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(cache.stroke(step.layout, step.locks, step.digit), step.stroke) << step.layout << " " << step.digit;
    EXPECT_EQ(cache.resolved(), step.resolved);
  }
  // Four lock states per layout, each asked once.
  EXPECT_EQ(asked.size(), 3u * 4u);
}
