/*
 * Stores a picture as premultiplied 32-bit pixels and converts it to and from PNG files, whose
 * colours are not premultiplied. Saving encodes into memory before writing the file; loading
 * decodes from memory and returns an empty bitmap on failure.
 */
#include "plovren/bitmap.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "file_bytes.h"
#include "pixel_ops.h"

namespace plovren {

// Negative sizes become zero, and the product is computed as size_t so that large pictures do not
// overflow int.
Bitmap::Bitmap(int width, int height, std::uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

bool Bitmap::save_png(const std::string& path) const {
  if (width_ <= 0 || height_ <= 0) return false;
  std::vector<unsigned char> rgba(pixels_.size() * 4);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    // Alpha sits in the top byte and moves to the end: 0x80FF4020 after unpremultiplying is
    // written as FF 40 20 80.
    std::uint32_t p = render::unpremultiply(pixels_[i]);
    rgba[i * 4 + 0] = (p >> 16) & 0xFF;
    rgba[i * 4 + 1] = (p >> 8) & 0xFF;
    rgba[i * 4 + 2] = p & 0xFF;
    rgba[i * 4 + 3] = p >> 24;
  }
  std::vector<unsigned char> png;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, width_, height_, 4, rgba.data(), width_ * 4)) return false;
  return render::write_file_bytes(path, png.data(), png.size());
}

Bitmap Bitmap::load_png(const std::string& path) {
  std::vector<unsigned char> bytes = render::read_file_bytes(path);
  if (bytes.empty()) return {};
  int w = 0, h = 0, channels = 0;
  // The final 4 forces RGBA output whatever the file holds, which the loop's stride relies on.
  unsigned char* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!rgba) return {};
  Bitmap bitmap(w, h);
  for (std::size_t i = 0; i < bitmap.pixels_.size(); ++i) {
    const unsigned char* s = rgba + i * 4;
    bitmap.pixels_[i] = render::premultiply(
        Color((std::uint32_t(s[3]) << 24) | (std::uint32_t(s[0]) << 16) | (std::uint32_t(s[1]) << 8) | s[2]));
  }
  stbi_image_free(rgba);
  return bitmap;
}

}  // namespace plovren
