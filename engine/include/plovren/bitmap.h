#pragma once
// A block of 32-bit pixels in physical pixels: the canvas's target and the
// frame a view presents. Pixels are premultiplied BGRA in memory (0xAARRGGBB
// as a little-endian uint32), which is what a Windows DIB and an X11 ZPixmap
// of depth 24/32 take as they are.

#include <cstdint>
#include <string>
#include <vector>

namespace plovren {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, std::uint32_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t pixel(int x, int y) const { return row(y)[x]; }  // premultiplied 0xAARRGGBB
  std::vector<std::uint32_t>& pixels() { return pixels_; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

  // Writes an RGBA PNG (un-premultiplied); false on failure.
  bool save_png(const std::string& path) const;
  // Reads a PNG into a bitmap; an empty bitmap on failure.
  static Bitmap load_png(const std::string& path);

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace plovren
