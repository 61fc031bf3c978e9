#include "frame_probe.h"

#include <cstdlib>

namespace frame_probe {

namespace {

// Wider than the stop button's rounded bottom border, narrower than any
// line of text in the button's colour.
constexpr int kMinimumEdge = 150;
constexpr float kButtonHeight = 70;

// Brand blue, or as near to it as a one-pixel edge at a fractional position
// comes out.
bool isBrandBlue(std::uint32_t pixel) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((pixel >> shift) & 0xFF) - int((kBrandBlue >> shift) & 0xFF)) > 8) return false;
  return true;
}

bool isDark(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40 && (pixel & 0xFF) < 0x40;
}

}  // namespace

bool isUniform(const plovren::Bitmap& frame, std::uint32_t colour) {
  if (frame.width() == 0) return false;
  for (std::uint32_t pixel : frame.pixels())
    if (pixel != colour) return false;
  return true;
}

std::optional<plovren::Point> buttonCenter(const plovren::Bitmap& frame) {
  for (int y = frame.height() - 1; y >= 0; --y) {
    int left = -1, right = -1, count = 0;
    for (int x = 0; x < frame.width(); ++x) {
      if (!isBrandBlue(frame.pixel(x, y))) continue;
      if (left < 0) left = x;
      right = x;
      ++count;
    }
    if (count >= kMinimumEdge) return plovren::Point{(left + right + 1) / 2.0f, y + 1 - kButtonHeight / 2};
  }
  return std::nullopt;
}

std::optional<bool> showsStartButton(const plovren::Bitmap& frame) {
  const auto center = buttonCenter(frame);
  if (!center) return std::nullopt;
  // Left of the label, inside the button: the fill colour.
  const int x = static_cast<int>(center->x) - 100;
  const int y = static_cast<int>(center->y);
  return isBrandBlue(frame.pixel(x, y));
}

bool showsToast(const plovren::Bitmap& frame) {
  // The box starts 48 logical pixels below the top; the screen's own content
  // has no dark pixels this high.
  int dark = 0;
  for (int y = 40; y < 110 && y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (isDark(frame.pixel(x, y))) ++dark;
  return dark > 500;
}

}  // namespace frame_probe
