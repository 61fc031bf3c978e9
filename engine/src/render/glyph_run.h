#pragma once
// The inside of a TextLayout: rasterised glyphs placed in physical pixels.
// Shared between the text layout (which makes it) and the canvas (which draws it).

#include <cstdint>
#include <memory>
#include <vector>

namespace plovren {

// One rasterised glyph: an 8-bit coverage mask and its offset from the pen
// position on the baseline.
struct GlyphMask {
  int width = 0, height = 0;
  int left = 0, top = 0;  // offset of the mask's top-left corner from the pen
  std::vector<std::uint8_t> coverage;
};

struct PlacedGlyph {
  std::shared_ptr<const GlyphMask> mask;
  int x = 0, y = 0;  // top-left of the mask, physical pixels from the layout's origin
};

struct GlyphRun {
  float scale = 1;  // the pixel ratio the glyphs were rasterised for
  std::vector<PlacedGlyph> glyphs;
};

}  // namespace plovren
