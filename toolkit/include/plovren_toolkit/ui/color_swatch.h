#pragma once
// A primary colour with its shades by key (50, 100, …, 900), in the order
// they were added.

#include <optional>
#include <utility>
#include <vector>

#include "plovren/geometry.h"

namespace plovren::ui {

struct ColorSwatch {
  Color primary;
  std::vector<std::pair<int, Color>> shades;

  std::optional<Color> shade(int key) const {
    for (const auto& [k, color] : shades)
      if (k == key) return color;
    return std::nullopt;
  }
};

}  // namespace plovren::ui
