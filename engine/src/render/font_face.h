#pragma once
// One font face loaded from a file (a .ttf, .otf or one face of a .ttc) with
// its glyph cache per pixel size.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <stb/stb_truetype.h>

#include "glyph_run.h"

namespace plovren::render {

class FontFace {
 public:
  // Null when the file is missing or the face cannot be read.
  static std::unique_ptr<FontFace> load(const std::string& utf8_path, int face_index);

  struct Metrics {
    float ascent = 0, descent = 0, line_gap = 0;  // pixels; descent is negative
  };
  // Vertical metrics at an em size of px pixels.
  Metrics metrics(float px) const;
  // Glyph index of a code point; 0 (the missing glyph) when the face lacks it.
  int glyph_index(char32_t code_point) const;
  // Horizontal advance in pixels.
  float advance(int glyph, float px) const;
  // The glyph's mask at px, rasterised once and then cached.
  std::shared_ptr<const GlyphMask> mask(int glyph, float px);

 private:
  FontFace() = default;
  float scale_for(float px) const { return stbtt_ScaleForMappingEmToPixels(&info_, px); }

  std::vector<unsigned char> bytes_;
  stbtt_fontinfo info_{};
  // Key: (pixel size in 1/64 px, glyph index). Bounded by clearing when it
  // grows past a limit: a UI has few sizes and few distinct glyphs.
  std::map<std::pair<int, int>, std::shared_ptr<const GlyphMask>> masks_;
};

}  // namespace plovren::render
