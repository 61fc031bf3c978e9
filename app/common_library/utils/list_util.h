#pragma once
// ListUtil: small helpers for lists.

#include <ranges>

class ListUtil {
 public:
  // True when the list has no elements.
  template <std::ranges::sized_range List>
  static bool isEmpty(const List& list) {
    return std::ranges::empty(list);
  }
};
