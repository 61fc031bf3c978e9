#pragma once
// SafeUtil: conversions that give an absent value instead of failing.

#include <cstdint>
#include <optional>
#include <string_view>

class SafeUtil {
 public:
  // The integer written in `text` (decimal digits with an optional sign), or
  // absent. An empty text is absent without a word; any other text that is
  // not an integer is absent and its parse failure is written to the console.
  static std::optional<std::int64_t> stringToIntMaybeNull(std::u16string_view text);
};
