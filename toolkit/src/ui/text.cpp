/*
 * Measures the text during layout and keeps the result in layout_, which paint draws as it is; a
 * layout must therefore come before painting.
 */
#include "plovren_toolkit/ui/text.h"

namespace plovren::ui {

Text::Text(std::string text, TextStyle style, int max_lines)
    : text_(std::move(text)), style_(style), max_lines_(max_lines) {}

Size Text::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  const WindowMetrics& metrics = frame.metrics();
  TextStyle style = style_;
  // Scaled on a copy, so repeated layouts do not multiply the scale into style_.
  style.font_size *= metrics.text_scale;
  float max_width = constraints.bounded_width() ? constraints.max_width : 0;
  layout_ = Fonts::instance().layout(text_, style, max_width, max_lines_, metrics.pixel_ratio);
  return layout_.size;
}

void Text::paint(Canvas& canvas, Point origin) { canvas.draw_text(layout_, origin, style_.color); }

}  // namespace plovren::ui
