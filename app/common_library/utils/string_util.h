#pragma once
// StringUtil: comparisons of texts.

#include <string_view>

class StringUtil {
 public:
  // True when both texts have the same UTF-16 code units in the same order:
  // case matters and nothing is trimmed.
  static bool isEqual(std::u16string_view a, std::u16string_view b);
};
