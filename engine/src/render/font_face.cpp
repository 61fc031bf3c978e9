/*
 * Wraps stb_truetype around a font file held in memory. Loading finds the face's offset and
 * initialises the parser; after that every measurement converts font units to pixels with the same
 * em-based scale, so advances, line metrics and masks agree. Masks are the only state that changes
 * after loading.
 */
#include "font_face.h"

#include <cmath>

#include "file_bytes.h"

namespace plovren::render {

namespace {
constexpr std::size_t kMaxCachedMasks = 4096;
// Sizes that round to the same 1/64 pixel share masks: 12.5 px gives key 800.
int size_key(float px) { return static_cast<int>(std::lround(px * 64)); }
}  // namespace

std::unique_ptr<FontFace> FontFace::load(const std::string& utf8_path, int face_index) {
  std::unique_ptr<FontFace> face(new FontFace);
  // The parser keeps pointing into these bytes, so they must stay unchanged as long as info_ is
  // used.
  face->bytes_ = read_file_bytes(utf8_path);
  if (face->bytes_.empty()) return nullptr;
  int offset = stbtt_GetFontOffsetForIndex(face->bytes_.data(), face_index);
  if (offset < 0 || !stbtt_InitFont(&face->info_, face->bytes_.data(), offset)) return nullptr;
  return face;
}

FontFace::Metrics FontFace::metrics(float px) const {
  int ascent = 0, descent = 0, gap = 0;
  // The OS/2 typographic metrics are what the font's designers meant for
  // line spacing; hhea is the fallback for fonts without them.
  if (!stbtt_GetFontVMetricsOS2(&info_, &ascent, &descent, &gap))
    stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
  float s = scale_for(px);
  return {ascent * s, descent * s, gap * s};
}

int FontFace::glyph_index(char32_t code_point) const {
  return stbtt_FindGlyphIndex(&info_, static_cast<int>(code_point));
}

float FontFace::advance(int glyph, float px) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info_, glyph, &advance, &bearing);
  return advance * scale_for(px);
}

std::shared_ptr<const GlyphMask> FontFace::mask(int glyph, float px) {
  auto key = std::make_pair(size_key(px), glyph);
  auto found = masks_.find(key);
  if (found != masks_.end()) return found->second;
  // Clearing drops only the cache's references; glyph runs that share a mask keep it alive.
  if (masks_.size() >= kMaxCachedMasks) masks_.clear();

  auto mask = std::make_shared<GlyphMask>();
  float s = scale_for(px);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info_, glyph, s, s, &x0, &y0, &x1, &y1);
  // A glyph without an outline, such as a space, keeps width 0 and is cached like the others.
  if (x1 > x0 && y1 > y0) {
    mask->width = x1 - x0;
    mask->height = y1 - y0;
    mask->left = x0;
    mask->top = y0;
    mask->coverage.assign(static_cast<std::size_t>(mask->width) * mask->height, 0);
    stbtt_MakeGlyphBitmap(&info_, mask->coverage.data(), mask->width, mask->height, mask->width, s, s, glyph);
  }
  masks_.emplace(key, mask);
  return mask;
}

}  // namespace plovren::render
