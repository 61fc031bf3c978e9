#pragma once
// The signed distance from a pixel centre to a rounded rectangle, which gives
// anti-aliased coverage: a pixel whose centre lies d pixels outside the edge
// is covered by clamp(0.5 - d, 0, 1).

#include <algorithm>
#include <cmath>

namespace plovren::render {

struct RoundedBox {
  float left = 0, top = 0, right = 0, bottom = 0, radius = 0;  // physical pixels

  float distance(float px, float py) const {
    float hw = (right - left) / 2, hh = (bottom - top) / 2;
    float qx = std::abs(px - (left + hw)) - (hw - radius);
    float qy = std::abs(py - (top + hh)) - (hh - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    float outside = (ox > 0 && oy > 0) ? std::sqrt(ox * ox + oy * oy) : ox + oy;
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  }
  float coverage(float px, float py) const { return std::clamp(0.5f - distance(px, py), 0.0f, 1.0f); }
  bool empty() const { return right <= left || bottom <= top; }
};

}  // namespace plovren::render
