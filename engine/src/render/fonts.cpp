/*
 * Turns UTF-8 text into positioned glyph masks, using one regular and one bold face that a single
 * shared object finds on first need. A layout call picks the face by weight, measures every
 * character, has the line breaker split them, then places masks line by line in physical pixels.
 * Changing the asset folder or the system font setting only marks the faces as stale, and the next
 * call that needs a face searches again. One mutex guards the settings, the faces and their mask
 * caches.
 */
#include <cmath>
#include <cstdlib>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

#include "executable_dir.h"
#include "font_face.h"
#include "plovren/text.h"
#include "plovren/utf.h"
#include "text_line_breaker.h"

namespace plovren {

namespace {

constexpr const char* kBundledRegular = "fonts/NotoSansCJKsc-Regular.subset.otf";
constexpr const char* kBundledBold = "fonts/NotoSansCJKsc-Bold.subset.otf";

struct FaceFile {
  std::string path;
  int index = 0;
};

#ifdef _WIN32
std::string windows_fonts_dir() {
  wchar_t wide[MAX_PATH];
  UINT n = GetWindowsDirectoryW(wide, MAX_PATH);
  // On a too small buffer the call returns the size needed, so n >= MAX_PATH means wide holds no
  // usable path.
  if (n == 0 || n >= MAX_PATH) return {};
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string dir(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), dir.data(), bytes, nullptr, nullptr);
  return dir + "\\Fonts\\";
}
#endif

}  // namespace

// These methods take no lock themselves; the caller must already hold the mutex.
struct Fonts::Impl {
  std::mutex mutex;
  std::string asset_folder = render::executable_dir() + "/data/plovren_assets";
  bool system_fonts = true;
  bool loaded = false;
  std::unique_ptr<render::FontFace> regular, bold;
  std::string regular_source, bold_source;

  // Candidates in order of preference: the system's own Chinese UI font on
  // Windows, then the subset shipped with the program, then (for runs from a
  // build tree without assets) the full font of the Linux system.
  std::vector<std::pair<FaceFile, FaceFile>> candidates() const {
    std::vector<std::pair<FaceFile, FaceFile>> list;
#ifdef _WIN32
    if (system_fonts) {
      std::string dir = windows_fonts_dir();
      if (!dir.empty()) list.push_back({{dir + "msyh.ttc", 0}, {dir + "msyhbd.ttc", 0}});
    }
#endif
    list.push_back({{asset_folder + "/" + kBundledRegular, 0}, {asset_folder + "/" + kBundledBold, 0}});
#ifndef _WIN32
    if (system_fonts) {
      // Face 2 of the Noto CJK collections is the Simplified Chinese one.
      list.push_back({{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
                      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2}});
    }
#endif
    return list;
  }

  void ensure_loaded() {
    if (loaded) return;
    // Set before the search, so that a search that finds nothing is not repeated on every call
    // until a setting changes or reload() is called.
    loaded = true;
    for (const auto& [regular_file, bold_file] : candidates()) {
      regular = render::FontFace::load(regular_file.path, regular_file.index);
      // The regular file decides whether a candidate is used. A missing bold file does not reject
      // the pair: bold text then uses the regular face, and bold_source names the regular file.
      if (!regular) continue;
      regular_source = regular_file.path;
      bold = render::FontFace::load(bold_file.path, bold_file.index);
      bold_source = bold ? bold_file.path : regular_source;
      return;
    }
  }

  render::FontFace* face(int weight) {
    ensure_loaded();
    return weight >= 600 && bold ? bold.get() : regular.get();
  }
};

Fonts& Fonts::instance() {
  // Built on the first call; C++ makes this initialisation safe when several threads arrive
  // together.
  static Fonts fonts;
  return fonts;
}

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {}

void Fonts::set_asset_folder(const std::string& asset_folder) {
  std::lock_guard lock(impl_->mutex);
  impl_->asset_folder = asset_folder;
  // The old faces stay in place until the next lookup replaces them. Layouts made earlier keep
  // their glyphs, because they share ownership of the masks.
  impl_->loaded = false;
}

void Fonts::use_system_fonts(bool enabled) {
  std::lock_guard lock(impl_->mutex);
  impl_->system_fonts = enabled;
  impl_->loaded = false;
}

void Fonts::reload() {
  std::lock_guard lock(impl_->mutex);
  impl_->loaded = false;
}

std::string Fonts::font_source(int weight) {
  std::lock_guard lock(impl_->mutex);
  // Called for its side effect: it loads the faces, which fills in the source strings read below.
  impl_->face(weight);
  if (!impl_->regular) return {};
  return weight >= 600 ? impl_->bold_source : impl_->regular_source;
}

TextLayout Fonts::layout(std::string_view utf8, const TextStyle& style, float max_width, int max_lines, float scale) {
  std::lock_guard lock(impl_->mutex);
  if (scale <= 0) scale = 1;
  render::FontFace* face = impl_->face(style.weight);
  // From here to the final division, all lengths are physical pixels: font size 16 at scale 2
  // gives px 32.
  float px = std::max(style.font_size, 0.0f) * scale;

  TextLayout result;
  auto run = std::make_shared<GlyphRun>();
  run->scale = scale;
  // Without a face or a positive size the caller still gets a non-null, empty run, with no lines.
  if (!face || px <= 0) {
    result.glyphs = std::move(run);
    return result;
  }

  render::FontFace::Metrics m = face->metrics(px);
  float natural = m.ascent - m.descent + m.line_gap;
  // style.line_height is a multiple of the font size. With px 32, a factor of 1.5, ascent 28 and
  // descent -8, the line is 48 high, the text takes 36, and the baseline lies at (48 - 36) / 2 +
  // 28 = 34.
  float line_height = style.line_height > 0 ? style.line_height * px : natural;
  // Half the leading above the text, half below, as in CSS.
  float baseline = (line_height - (m.ascent - m.descent)) / 2 + m.ascent;

  std::u32string text = utf8_to_utf32(utf8);
  std::vector<render::ShapedChar> chars;
  chars.reserve(text.size());
  for (char32_t cp : text) {
    // A newline stays in the list because the breaker needs it, but it has no glyph and no width.
    int glyph = cp == U'\n' ? 0 : face->glyph_index(cp);
    chars.push_back({cp, glyph, cp == U'\n' ? 0.0f : face->advance(glyph, px)});
  }
  int ellipsis_glyph = face->glyph_index(U'\u2026');
  render::ShapedChar ellipsis{U'\u2026', ellipsis_glyph, face->advance(ellipsis_glyph, px)};
  int ellipsis_repeat = 1;
  if (ellipsis_glyph == 0) {
    // A font without the ellipsis character: three full stops.
    int dot = face->glyph_index(U'.');
    ellipsis = {U'.', dot, face->advance(dot, px)};
    ellipsis_repeat = 3;
  }

  // A width that a text was measured at must hold that text again, so the
  // limit gets a little slack against rounding.
  float limit = max_width > 0 ? max_width * scale + 0.01f : 0;
  // A limit of 0 turns wrapping by width off. The ellipsis width covers all its repeats, so a cut
  // line leaves room for three dots when the font needs them.
  std::vector<render::TextLine> lines =
      render::break_lines(chars, limit, max_lines, ellipsis.advance * ellipsis_repeat);

  float widest = 0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const render::TextLine& line = lines[li];
    widest = std::max(widest, line.width);
    float pen = 0;
    // The baseline is computed from the line number, not summed up, so rounding cannot accumulate:
    // with the numbers above, the second line sits at 48 + 34 = 82.
    int y = static_cast<int>(std::lround(li * line_height + baseline));
    auto place = [&](const render::ShapedChar& c) {
      if (c.code_point != U'\n') {
        auto mask = face->mask(c.glyph, px);
        if (mask->width > 0) {
          // The pen keeps its fraction and only the placed position is rounded, so spacing errors
          // do not add up along a line.
          run->glyphs.push_back({mask, static_cast<int>(std::lround(pen)) + mask->left, y + mask->top});
        }
      }
      pen += c.advance;
    };
    for (std::size_t i = line.begin; i < line.end; ++i) place(chars[i]);
    if (line.ellipsis) {
      for (int k = 0; k < ellipsis_repeat; ++k) place(ellipsis);
    }
  }

  result.line_count = static_cast<int>(lines.size());
  // The breaker marks a line with an ellipsis only when text was left over, and that is the last
  // line.
  result.truncated = !lines.empty() && lines.back().ellipsis;
  // Back to the caller's units. Empty text has no lines but still reports the height of one, so an
  // empty field does not collapse.
  result.size = {widest / scale, std::max<std::size_t>(lines.size(), 1) * line_height / scale};
  result.glyphs = std::move(run);
  return result;
}

}  // namespace plovren
