/*
 * Takes a fresh snapshot of the navigator's routes at every layout and uses it for painting and
 * hit testing until the next one. The navigator is held weakly, so once it is gone the area still
 * takes its size but shows nothing.
 */
#include "navigator_element.h"

#include "plovren_toolkit/ui/navigator.h"

namespace plovren::ui {

Size NavigatorElement::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  layers_.clear();
  if (auto navigator = navigator_.lock())
    for (const auto& route : navigator->routes())
      if (const ElementPtr& element = route->host().element()) layers_.push_back({element, route->progress()});
  Size own = constraints.biggest();
  for (auto& layer : layers_) layer.element->layout(Constraints::tight(own), frame);
  return own;
}

void NavigatorElement::paint(Canvas& canvas, Point origin) {
  // If no layer is fully opaque, first stays 0 and painting starts at the bottom; opacities of 1,
  // 1 and 0.4 make it 1, so the bottom page is skipped.
  std::size_t first = 0;
  for (std::size_t i = layers_.size(); i-- > 0;)
    if (layers_[i].opacity >= 1) {
      first = i;
      break;
    }
  for (std::size_t i = first; i < layers_.size(); ++i) {
    if (layers_[i].opacity <= 0) continue;
    CanvasSaver saver(canvas);
    if (layers_[i].opacity < 1) canvas.set_opacity(layers_[i].opacity);
    layers_[i].element->paint(canvas, origin);
  }
}

bool NavigatorElement::hit_test_children(HitTestResult& result, Point local, Point origin) {
  if (layers_.empty()) return false;
  return layers_.back().element->hit_test(result, local, origin);
}

}  // namespace plovren::ui
