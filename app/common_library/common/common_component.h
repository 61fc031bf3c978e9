#pragma once
// Design-unit building blocks: lengths and font sizes are designed for a
// canvas of 729 × 540 and scaled by the factors of the current window size,
// read at every call (a screen built after a resize gets the new sizes).
// Results are not rounded.

#include <optional>
#include <string>

#include "plovren/text.h"
#include "plovren_toolkit/ui/element.h"

class SizeAdapter {
 public:
  // v × width factor.
  static double width(double v);
  // v × width factor as well: heights given through it follow the width.
  static double height(double v);
  // v × width factor.
  static double size(double v);
  // 20 × text factor (the text factor is the width factor).
  static double textSize();
};

class CommonTextStyle {
 public:
  // fontSize in design units, scaled by the text factor; an absent weight
  // keeps the inherited one.
  static plovren::TextStyle customStyle(std::optional<int> fontWeight, plovren::Color color, int fontSize);
};

class CommonText {
 public:
  // Left aligned, at most two lines, an ellipsis where the text is cut.
  static plovren::ui::ElementPtr of(std::string text, int fontSize, plovren::Color color,
                                    std::optional<int> fontWeight = std::nullopt);
};

class CommonSpace {
 public:
  // An empty box h × height factor high, with no width of its own.
  static plovren::ui::ElementPtr ofHeight(int h);
};
