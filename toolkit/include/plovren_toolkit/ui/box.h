#pragma once
// A box painted with a fill colour and a border, corners rounded; its child
// sits inside the border. Without a child the box fills the space allowed.

#include <optional>

#include "plovren_toolkit/ui/single_child_element.h"

namespace plovren::ui {

struct BoxDecoration {
  Color color{0};
  Color border_color{0};
  float border_width = 0;  // logical pixels; 0 draws no border
  float radius = 0;
};

class Box : public SingleChildElement {
 public:
  explicit Box(BoxDecoration decoration, ElementPtr child = nullptr, std::optional<float> width = std::nullopt,
               std::optional<float> height = std::nullopt);

  const BoxDecoration& decoration() const { return decoration_; }
  void paint(Canvas& canvas, Point origin) override;

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;

 private:
  BoxDecoration decoration_;
  std::optional<float> width_, height_;
};

}  // namespace plovren::ui
