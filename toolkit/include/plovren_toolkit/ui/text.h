#pragma once
// A left-aligned text in a style, wrapped to the width allowed, with an
// optional limit of lines; a text cut at the limit ends with an ellipsis.
// The window's text scale multiplies the font size.

#include <string>

#include "plovren/text.h"
#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

class Text : public Element {
 public:
  // max_lines 0: no limit.
  explicit Text(std::string text, TextStyle style = {}, int max_lines = 0);

  const std::string& text() const { return text_; }
  const TextStyle& style() const { return style_; }
  int max_lines() const { return max_lines_; }
  // The latest layout: line count, whether it was cut.
  const TextLayout& text_layout() const { return layout_; }

  void paint(Canvas& canvas, Point origin) override;

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;

 private:
  std::string text_;
  TextStyle style_;
  int max_lines_;
  TextLayout layout_;
};

}  // namespace plovren::ui
