/*
 * Rasterises rectangles, rounded boxes, circles, images and glyph masks into a bitmap of
 * premultiplied pixels. Drawing calls take logical coordinates, convert them to physical pixels
 * through the top entry of a state stack, and limit their loops to a span cut from that entry's
 * clip. Edge coverage, the optional rounded clip and opacity then decide how strongly each pixel
 * is blended. The stack starts with one entry that restore() does not remove, so the other methods
 * can read the top without checking.
 */
#include "plovren/canvas.h"

#include <cassert>
#include <cmath>

#include "glyph_run.h"
#include "pixel_ops.h"
#include "rounded_box.h"

namespace plovren {

namespace {

using render::RoundedBox;

std::uint32_t coverage_byte(float coverage) {
  // Rounds to nearest, so a coverage of 0.5 gives 127.5 and then 128.
  return static_cast<std::uint32_t>(std::lround(std::clamp(coverage, 0.0f, 1.0f) * 255));
}

// Blends src (premultiplied) into dst with a coverage of c / 255.
inline void blend(std::uint32_t& dst, std::uint32_t src, std::uint32_t c) {
  if (c == 0) return;
  dst = render::blend_over(dst, c == 255 ? src : render::scale_pixel(src, c));
}

void blend_span(std::uint32_t* row, int x0, int x1, std::uint32_t src) {
  // An opaque source hides what is below it, so the span can be overwritten without reading the
  // old pixels.
  if ((src >> 24) == 255) {
    std::fill(row + x0, row + x1, src);
    return;
  }
  for (int x = x0; x < x1; ++x) row[x] = render::blend_over(row[x], src);
}

// Shapes with NaN or infinite coordinates draw nothing.
bool finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// How much of pixel [i, i+1) lies inside [lo, hi).
float overlap(int i, float lo, float hi) {
  // For a shape from 2.25 to 5.5, pixel 2 gives 0.75, pixel 5 gives 0.5, and pixel 7 gives a
  // negative length that is clamped to 0.
  return std::clamp(std::min(float(i + 1), hi) - std::max(float(i), lo), 0.0f, 1.0f);
}

}  // namespace

// The integer pixel bounds that a drawing operation may touch: the shape's
// bounds intersected with the clip.
struct Canvas::PixelSpan {
  // Half-open ranges: x1 and y1 are one past the last pixel, and a disjoint clip may leave them
  // below x0 and y0.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// A zero, negative or NaN scale falls back to 1, since later code multiplies by it. The first clip
// is the whole target in physical pixels, and later clips are intersected with it, which keeps the
// drawing loops inside the bitmap.
Canvas::Canvas(Bitmap& target, float scale) : target_(target), scale_(scale > 0 ? scale : 1) {
  State initial;
  initial.clip = {0, 0, float(target.width()), float(target.height())};
  stack_.push_back(initial);
}

// Copies the whole state, so clips, offsets and opacity set afterwards affect only the copy until
// restore() drops it.
void Canvas::save() { stack_.push_back(stack_.back()); }

void Canvas::restore() {
  assert(stack_.size() > 1 && "Canvas::restore() without a matching save()");
  // With asserts compiled out, an unmatched restore() is ignored, which keeps the stack from
  // becoming empty.
  if (stack_.size() > 1) stack_.pop_back();
}

void Canvas::translate(float dx, float dy) {
  // Offsets stay in logical units and are scaled only in to_physical(). At scale 2, an offset of
  // 10 puts x = 5 at physical 30.
  stack_.back().dx += dx;
  stack_.back().dy += dy;
}

Rect Canvas::to_physical(const Rect& r) const {
  const State& s = stack_.back();
  return {(r.x + s.dx) * scale_, (r.y + s.dy) * scale_, r.width * scale_, r.height * scale_};
}

Point Canvas::to_physical(Point p) const {
  const State& s = stack_.back();
  return {(p.x + s.dx) * scale_, (p.y + s.dy) * scale_};
}

void Canvas::clip_rect(const Rect& rect) {
  Rect p = to_physical(rect);
  // Clips are whole pixels: a half-covered clip edge would show seams
  // between neighbouring clipped areas.
  Rect snapped{std::round(p.x), std::round(p.y), 0, 0};
  // Rounds the edges and not the width, so neighbours agree on their shared edge. An area from 0.4
  // to 10.6 becomes 0 to 11 and the next one starts at 11; rounding its width of 10.2 would end it
  // at 10.
  snapped.width = std::round(p.right()) - snapped.x;
  snapped.height = std::round(p.bottom()) - snapped.y;
  stack_.back().clip = stack_.back().clip.intersect(snapped);
}

void Canvas::clip_rounded_rect(const Rect& rect, float radius) {
  State& s = stack_.back();
  Rect p = to_physical(rect);
  // One rounded clip at a time; the outer one's bounds still clip through
  // the rectangular clip, which is what nested rounded controls need.
  if (!s.round_clip.empty()) s.clip = s.clip.intersect(s.round_clip);
  // Kept in physical pixels, so a later translate() does not move the clip.
  s.round_clip = p;
  s.round_clip_radius = std::min(radius * scale_, std::min(p.width, p.height) / 2);
  // Rounded outwards, unlike clip_rect(), so that partly covered edge pixels stay in the span and
  // clip_coverage() can soften them.
  Rect bounds{std::floor(p.x), std::floor(p.y), 0, 0};
  bounds.width = std::ceil(p.right()) - bounds.x;
  bounds.height = std::ceil(p.bottom()) - bounds.y;
  s.clip = s.clip.intersect(bounds);
}

// Multiplies into the current value: 0.5 inside 0.5 gives 0.25. Within one state opacity can
// therefore only fall, and restore() brings the earlier value back.
void Canvas::set_opacity(float opacity) { stack_.back().opacity *= std::clamp(opacity, 0.0f, 1.0f); }

float Canvas::opacity() const { return stack_.back().opacity; }

Canvas::PixelSpan Canvas::span_of(float left, float top, float right, float bottom) const {
  // The clip comes first in each max/min so that a NaN coordinate yields
  // the clip's edge instead of an undefined conversion to int.
  const Rect& c = stack_.back().clip;
  PixelSpan s;
  // Starts round down and ends round up, so partly covered pixels are included: 2.3 to 5.1 gives
  // columns 2 to 5 when the clip allows it.
  s.x0 = static_cast<int>(std::floor(std::max(c.x, left)));
  s.y0 = static_cast<int>(std::floor(std::max(c.y, top)));
  s.x1 = static_cast<int>(std::ceil(std::min(c.right(), right)));
  s.y1 = static_cast<int>(std::ceil(std::min(c.bottom(), bottom)));
  return s;
}

std::uint32_t Canvas::source_color(Color color) const {
  // Opacity is folded into the colour once here, so the shape loops deal only with coverage.
  // Callers treat a result of 0 as nothing to draw.
  return render::premultiply(color, coverage_byte(stack_.back().opacity));
}

float Canvas::clip_coverage(int x, int y) const {
  const State& s = stack_.back();
  if (s.round_clip.empty()) return 1;
  RoundedBox box{s.round_clip.x, s.round_clip.y, s.round_clip.right(), s.round_clip.bottom(), s.round_clip_radius};
  // Measured at the pixel's centre. The box is rebuilt on every call, so callers check
  // has_round_clip() once and skip this where they can.
  return box.coverage(x + 0.5f, y + 0.5f);
}

bool Canvas::has_round_clip() const { return !stack_.back().round_clip.empty(); }

// Replaces pixels instead of blending, so a transparent colour erases. The state's opacity is not
// applied, and a rounded clip counts only through its rectangular bounds.
void Canvas::clear(Color color) {
  PixelSpan s = span_of(0, 0, float(target_.width()), float(target_.height()));
  std::uint32_t src = render::premultiply(color);
  for (int y = s.y0; y < s.y1; ++y) std::fill(target_.row(y) + s.x0, target_.row(y) + s.x1, src);
}

// Expects physical coordinates and a source with opacity already applied, so that fill_rect() and
// fill_rounded_rect() can share it.
void Canvas::fill_physical_rect(const Rect& p, std::uint32_t src) {
  PixelSpan s = span_of(p.x, p.y, p.right(), p.bottom());
  if (s.empty()) return;
  bool round_clip = has_round_clip();
  // Columns fully inside the rectangle; the partly covered edges blend with
  // their share of the pixel.
  int inner_x0 = std::max(s.x0, int(std::ceil(p.x))), inner_x1 = std::min(s.x1, int(std::floor(p.right())));
  for (int y = s.y0; y < s.y1; ++y) {
    std::uint32_t* row = target_.row(y);
    float vertical = overlap(y, p.y, p.bottom());
    // The fast path needs a fully covered row, no rounded clip and at least one whole column. A
    // rectangle from 2.25 to 5.5 fills columns 3 and 4 directly and blends column 2 at 191 and
    // column 5 at 128.
    if (vertical >= 1 && !round_clip && inner_x1 > inner_x0) {
      for (int x = s.x0; x < inner_x0; ++x) blend(row[x], src, coverage_byte(overlap(x, p.x, p.right())));
      blend_span(row, inner_x0, inner_x1, src);
      for (int x = std::max(inner_x1, inner_x0); x < s.x1; ++x)
        blend(row[x], src, coverage_byte(overlap(x, p.x, p.right())));
      continue;
    }
    // Top and bottom rows, rounded clips and rectangles too thin for a whole column come here,
    // where the separate coverages are multiplied.
    for (int x = s.x0; x < s.x1; ++x)
      blend(row[x], src, coverage_byte(vertical * overlap(x, p.x, p.right()) * clip_coverage(x, y)));
  }
}

void Canvas::fill_rect(const Rect& rect, Color color) {
  std::uint32_t src = source_color(color);
  if (src == 0 || rect.empty() || !finite(rect)) return;
  fill_physical_rect(to_physical(rect), src);
}

void Canvas::fill_rounded_rect(const Rect& rect, float radius, Color color) {
  std::uint32_t src = source_color(color);
  if (src == 0 || rect.empty() || !finite(rect) || !std::isfinite(radius)) return;
  Rect p = to_physical(rect);
  // The radius is capped at half the shorter side so that opposite corners cannot overlap.
  float r = std::min(std::max(radius, 0.0f) * scale_, std::min(p.width, p.height) / 2);
  // A radius under half a physical pixel is drawn as square corners, which allows the cheaper
  // rectangle path.
  if (r < 0.5f) {
    fill_physical_rect(p, src);
    return;
  }
  RoundedBox box{p.x, p.y, p.right(), p.bottom(), r};
  PixelSpan s = span_of(p.x, p.y, p.right(), p.bottom());
  if (s.empty()) return;
  bool round_clip = has_round_clip();
  // Between the corners a row's coverage is the same in every column; only
  // the corner columns need the distance per pixel.
  int band_x0 = std::clamp(int(std::ceil(p.x + r - 0.5f)), s.x0, s.x1);
  // The band holds the columns whose centres lie between the corner arcs. For a box from 10 to 30
  // with radius 4 it is columns 14 to 25, centres 14.5 to 25.5. Clamping to band_x0 keeps the
  // three column ranges in order, with no pixel blended twice.
  int band_x1 = std::clamp(int(std::floor(p.right() - r - 0.5f)) + 1, band_x0, s.x1);
  for (int y = s.y0; y < s.y1; ++y) {
    std::uint32_t* row = target_.row(y);
    float cy = y + 0.5f;
    auto pixel = [&](int x) {
      float c = box.coverage(x + 0.5f, cy);
      if (round_clip) c *= clip_coverage(x, y);
      blend(row[x], src, coverage_byte(c));
    };
    for (int x = s.x0; x < band_x0; ++x) pixel(x);
    // A rounded clip can vary from column to column, so the band's shared coverage cannot be used.
    if (round_clip) {
      for (int x = band_x0; x < band_x1; ++x) pixel(x);
    } else {
      // The horizontal middle is always between the corners, so one sample there stands for the
      // whole band in this row.
      std::uint32_t c = coverage_byte(box.coverage(p.x + p.width / 2, cy));
      if (c == 255) {
        blend_span(row, band_x0, band_x1, src);
      } else if (c > 0) {
        std::uint32_t partial = render::scale_pixel(src, c);
        for (int x = band_x0; x < band_x1; ++x) row[x] = render::blend_over(row[x], partial);
      }
    }
    for (int x = band_x1; x < s.x1; ++x) pixel(x);
  }
}

void Canvas::stroke_rounded_rect(const Rect& rect, float radius, float width, Color color) {
  std::uint32_t src = source_color(color);
  // Written as !(width > 0) so that a NaN width is rejected along with zero and negative ones.
  if (src == 0 || rect.empty() || !finite(rect) || !std::isfinite(radius) || !(width > 0)) return;
  Rect p = to_physical(rect);
  float w = width * scale_;
  float r = std::min(std::max(radius, 0.0f) * scale_, std::min(p.width, p.height) / 2);
  // The two sides of the stroke meet, leaving no hole. The logical rectangle is passed on because
  // fill_rounded_rect() converts it itself.
  if (w * 2 >= std::min(p.width, p.height)) {
    fill_rounded_rect(rect, radius, color);
    return;
  }
  RoundedBox outer{p.x, p.y, p.right(), p.bottom(), r};
  // The stroke lies wholly inside the rectangle. Taking the width off the radius keeps both arcs
  // on the same centre: radius 8 with width 2 gives 6 inside.
  RoundedBox inner{p.x + w, p.y + w, p.right() - w, p.bottom() - w, std::max(r - w, 0.0f)};
  PixelSpan s = span_of(p.x, p.y, p.right(), p.bottom());
  bool round_clip = has_round_clip();
  // Pixels well inside the inner edge are untouched; skip them.
  float margin = inner.radius + 0.5f;
  // For a box from 0 to 100 with radius 8 and width 2, the margin is 6.5 and columns 9 to 90 are
  // skipped on rows that are also well inside.
  int hole_x0 = int(std::ceil(inner.left + margin)), hole_x1 = int(std::floor(inner.right - margin));
  float hole_y0 = inner.top + margin, hole_y1 = inner.bottom - margin;
  for (int y = s.y0; y < s.y1; ++y) {
    std::uint32_t* row = target_.row(y);
    float cy = y + 0.5f;
    bool hole_row = cy >= hole_y0 && cy <= hole_y1 && hole_x1 > hole_x0;
    for (int x = s.x0; x < s.x1; ++x) {
      if (hole_row && x >= hole_x0 && x < hole_x1) {
        // Stops one short because the loop's own increment then lands on hole_x1.
        x = hole_x1 - 1;
        continue;
      }
      float cx = x + 0.5f;
      // The ring is the outer shape minus the inner one: a pixel fully in the outer box and a
      // quarter in the inner gets 0.75.
      float c = std::max(0.0f, outer.coverage(cx, cy) - inner.coverage(cx, cy));
      if (round_clip) c *= clip_coverage(x, y);
      blend(row[x], src, coverage_byte(c));
    }
  }
}

void Canvas::fill_circle(Point center, float radius, Color color) {
  std::uint32_t src = source_color(color);
  if (src == 0 || !(radius > 0) || !finite({center.x, center.y, radius, radius})) return;
  Point c = to_physical(center);
  float r = radius * scale_;
  PixelSpan s = span_of(c.x - r, c.y - r, c.x + r, c.y + r);
  bool round_clip = has_round_clip();
  for (int y = s.y0; y < s.y1; ++y) {
    std::uint32_t* row = target_.row(y);
    float dy = y + 0.5f - c.y;
    for (int x = s.x0; x < s.x1; ++x) {
      float dx = x + 0.5f - c.x;
      // Coverage falls from 1 to 0 over one pixel centred on the edge. With radius 5, distances of
      // 4.5, 5 and 5.5 give 1, 0.5 and 0.
      float cov = std::clamp(r + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      if (round_clip && cov > 0) cov *= clip_coverage(x, y);
      blend(row[x], src, coverage_byte(cov));
    }
  }
}

namespace {

// Halves a picture with a 2 x 2 box filter: bilinear filtering alone skips
// source pixels when shrinking by more than half and the result shimmers.
Bitmap halve(const Bitmap& src) {
  Bitmap out(std::max(src.width() / 2, 1), std::max(src.height() / 2, 1));
  for (int y = 0; y < out.height(); ++y) {
    const std::uint32_t* r0 = src.row(std::min(y * 2, src.height() - 1));
    const std::uint32_t* r1 = src.row(std::min(y * 2 + 1, src.height() - 1));
    std::uint32_t* dst = out.row(y);
    for (int x = 0; x < out.width(); ++x) {
      // The limits matter for a side of length 1, where both samples become the same pixel.
      int xa = std::min(x * 2, src.width() - 1), xb = std::min(x * 2 + 1, src.width() - 1);
      std::uint32_t p[4] = {r0[xa], r0[xb], r1[xa], r1[xb]};
      std::uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2 rounds the average to nearest: 10, 10, 11 and 11 give 44 / 4 = 11, where
        // plain division would give 10.
        std::uint32_t sum = 2;
        for (std::uint32_t v : p) sum += (v >> shift) & 0xFF;
        result |= (sum / 4) << shift;
      }
      dst[x] = result;
    }
  }
  return out;
}

// Weighted mix of two premultiplied pixels, w in [0, 256].
inline std::uint32_t lerp_pixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  // Handles two channels in one multiplication. The weights add up to 256, so each sum is at most
  // 255 * 256 and cannot carry into its neighbour. Mixing 100 and 200 with w = 64 gives 125.
  std::uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
  std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

}  // namespace

void Canvas::draw_image(const Bitmap& image, const Rect& dst) {
  float alpha = stack_.back().opacity;
  if (alpha <= 0 || dst.empty() || !finite(dst) || image.width() <= 0 || image.height() <= 0) return;
  Rect p = to_physical(dst);
  PixelSpan s = span_of(p.x, p.y, p.right(), p.bottom());
  // The column tables below are sized from the span, so an empty one has to leave before they are
  // made.
  if (s.empty()) return;

  const Bitmap* src = &image;
  Bitmap reduced;
  // A 400 x 400 picture drawn at 90 x 90 is halved to 200 and then 100, where bilinear filtering
  // takes over. Both sides must be at least twice the target, so a picture squeezed along one axis
  // only is not reduced.
  while (src->width() >= 2 * p.width && src->height() >= 2 * p.height && src->width() > 1 && src->height() > 1) {
    // halve() finishes its new bitmap before the assignment, so src may already point at reduced
    // while it is being read.
    reduced = halve(*src);
    src = &reduced;
  }

  // Source coordinates of each destination column, in 1/256 pixels.
  const int sw = src->width(), sh = src->height();
  std::vector<int> col0(s.x1 - s.x0), col1(s.x1 - s.x0);
  std::vector<std::uint32_t> colw(s.x1 - s.x0), colcov(s.x1 - s.x0);
  for (int x = s.x0; x < s.x1; ++x) {
    // Maps pixel centres to pixel centres. Stretching 4 source pixels over 8 from x = 0, column 3
    // gives 3.5 * 4 / 8 - 0.5 = 1.25: source pixel 1 mixed with pixel 2 at weight 64. Clamping
    // repeats the border pixels at the edges.
    float u = std::clamp((x + 0.5f - p.x) * sw / p.width - 0.5f, 0.0f, float(sw - 1));
    int i = std::min(int(u), sw - 1);
    col0[x - s.x0] = i;
    col1[x - s.x0] = std::min(i + 1, sw - 1);
    colw[x - s.x0] = std::uint32_t(std::lround((u - i) * 256));
    // Opacity goes into the coverage here, since an image has no single source colour to scale in
    // advance.
    colcov[x - s.x0] = coverage_byte(overlap(x, p.x, p.right()) * alpha);
  }
  bool round_clip = has_round_clip();
  for (int y = s.y0; y < s.y1; ++y) {
    float v = std::clamp((y + 0.5f - p.y) * sh / p.height - 0.5f, 0.0f, float(sh - 1));
    int j = std::min(int(v), sh - 1);
    const std::uint32_t* r0 = src->row(j);
    const std::uint32_t* r1 = src->row(std::min(j + 1, sh - 1));
    std::uint32_t wy = std::uint32_t(std::lround((v - j) * 256));
    float vertical = overlap(y, p.y, p.bottom());
    std::uint32_t* row = target_.row(y);
    for (int x = s.x0; x < s.x1; ++x) {
      int k = x - s.x0;
      std::uint32_t top = lerp_pixel(r0[col0[k]], r0[col1[k]], colw[k]);
      std::uint32_t bottom = lerp_pixel(r1[col0[k]], r1[col1[k]], colw[k]);
      std::uint32_t sample = lerp_pixel(top, bottom, wy);
      std::uint32_t c = colcov[k];
      // The column value already holds horizontal coverage and opacity. It is recomputed only on
      // partly covered rows or under a rounded clip.
      if (vertical < 1 || round_clip) c = coverage_byte(c / 255.0f * vertical * clip_coverage(x, y));
      blend(row[x], sample, c);
    }
  }
}

void Canvas::draw_text(const TextLayout& layout, Point origin, Color color) {
  std::uint32_t src = source_color(color);
  if (src == 0 || !layout.glyphs || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
  Point o = to_physical(origin);
  // Glyphs sit on whole pixels: their masks were rasterised for that.
  int ox = int(std::lround(o.x)), oy = int(std::lround(o.y));
  bool round_clip = has_round_clip();
  for (const PlacedGlyph& g : layout.glyphs->glyphs) {
    const GlyphMask& m = *g.mask;
    // Glyph offsets are added after scaling, so they and the mask sizes count physical pixels.
    int gx = ox + g.x, gy = oy + g.y;
    PixelSpan s = span_of(float(gx), float(gy), float(gx + m.width), float(gy + m.height));
    for (int y = s.y0; y < s.y1; ++y) {
      std::uint32_t* row = target_.row(y);
      // The mask holds one byte per pixel in rows without padding. The span is cut from the
      // glyph's own box, so y - gy and x - gx stay inside it.
      const std::uint8_t* mask_row = m.coverage.data() + static_cast<std::size_t>(y - gy) * m.width;
      for (int x = s.x0; x < s.x1; ++x) {
        std::uint32_t c = mask_row[x - gx];
        if (c == 0) continue;
        if (round_clip) c = coverage_byte(c / 255.0f * clip_coverage(x, y));
        blend(row[x], src, c);
      }
    }
  }
}

}  // namespace plovren
