#pragma once
// Text shaping for the canvas: fonts through stb_truetype, UTF-8 input,
// left-aligned lines in a width, a maximum number of lines with an ellipsis.
// CJK text breaks between any two characters, Latin text at spaces.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plovren/geometry.h"

namespace plovren {

struct TextStyle {
  float font_size = 14;  // logical pixels
  Color color{0xFF000000};
  int weight = 400;       // 600 and above use the bold face
  float line_height = 0;  // multiple of font_size; 0 = the font's own
};

struct GlyphRun;  // internal

// The result of laying out one text: lines of positioned glyphs, in
// logical pixels relative to the layout's top-left corner.
struct TextLayout {
  Size size;  // width of the widest line, total height (an empty text is one line high)
  int line_count = 0;
  bool truncated = false;  // lines were cut and an ellipsis added
  std::shared_ptr<const GlyphRun> glyphs;
};

class Fonts {
 public:
  // Loads the regular and bold faces: on Windows Microsoft YaHei when the
  // system has it, else (and on Linux) the fonts shipped in the asset folder.
  static Fonts& instance();
  void set_asset_folder(const std::string& asset_folder);
  // Forgets every loaded face and cached glyph (system fonts changed).
  void reload();
  // Off: always the shipped fonts, so that pictures are the same on every
  // machine (golden tests). On by default.
  void use_system_fonts(bool enabled);
  // The file the face for this weight was loaded from; empty when no font
  // could be loaded (text then draws nothing and measures zero wide).
  std::string font_source(int weight);

  // max_width <= 0 means no wrapping; max_lines <= 0 means no limit.
  // scale is the view's pixel ratio, so glyphs are rasterised at the
  // physical size and stay sharp.
  TextLayout layout(std::string_view utf8, const TextStyle& style, float max_width = 0, int max_lines = 0,
                    float scale = 1.0f);

  struct Impl;

 private:
  Fonts();
  std::unique_ptr<Impl> impl_;
};

}  // namespace plovren
