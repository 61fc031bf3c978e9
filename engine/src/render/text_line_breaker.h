#pragma once
// Breaking a run of measured characters into lines: CJK text may break
// between any two characters, other text only after spaces; a word wider
// than the line breaks between characters; '\n' always breaks. With a line
// limit the last line is shortened to make room for an ellipsis.

#include <cstddef>
#include <vector>

namespace plovren::render {

struct ShapedChar {
  char32_t code_point = 0;
  int glyph = 0;
  float advance = 0;  // pixels
};

struct TextLine {
  std::size_t begin = 0, end = 0;  // chars [begin, end) drawn on this line
  float width = 0;                 // pixels, including the ellipsis
  bool ellipsis = false;           // an ellipsis follows the chars
};

// limit <= 0: no wrapping; max_lines <= 0: any number of lines.
std::vector<TextLine> break_lines(const std::vector<ShapedChar>& chars, float limit, int max_lines,
                                  float ellipsis_width);

// Whether a line may break between a and b.
bool can_break_between(char32_t a, char32_t b);

}  // namespace plovren::render
