#pragma once
// Arithmetic on premultiplied 0xAARRGGBB pixels. Two channels are processed
// at once in one 32-bit word (0x00RR00BB and 0x00AA00GG), the usual trick
// that keeps a software blender fast without SIMD intrinsics.

#include <cstdint>

#include "plovren/geometry.h"

namespace plovren::render {

// x / 255 rounded, exact for x in [0, 255 * 255].
inline std::uint32_t div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Multiplies every channel of a premultiplied pixel by f / 255.
inline std::uint32_t scale_pixel(std::uint32_t p, std::uint32_t f) {
  std::uint32_t rb = (p & 0x00FF00FFu) * f + 0x00800080u;
  std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * f + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Source-over: src (premultiplied) on dst.
inline std::uint32_t blend_over(std::uint32_t dst, std::uint32_t src) {
  std::uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0 && src == 0) return dst;
  return src + scale_pixel(dst, 255 - sa);
}

// A straight colour made premultiplied, with an extra alpha factor (0..255).
inline std::uint32_t premultiply(Color c, std::uint32_t extra_alpha = 255) {
  std::uint32_t a = div255(c.alpha() * extra_alpha);
  return (a << 24) | (div255(c.red() * a) << 16) | (div255(c.green() * a) << 8) | div255(c.blue() * a);
}

// Premultiplied back to straight 0xAARRGGBB (for PNG output).
inline std::uint32_t unpremultiply(std::uint32_t p) {
  std::uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto ch = [&](int shift) { return std::uint32_t(((p >> shift) & 0xFF) * 255 + a / 2) / a; };
  return (a << 24) | (std::min(ch(16), 255u) << 16) | (std::min(ch(8), 255u) << 8) | std::min(ch(0), 255u);
}

}  // namespace plovren::render
