#pragma once
// A vertical run of children. Absent (null) children take no room, so a
// caller can leave out an element by passing nullptr in its place.

#include <vector>

#include "plovren_toolkit/ui/multi_child_element.h"

namespace plovren::ui {

enum class MainAxisAlignment { start, center, end };
enum class CrossAxisAlignment { start, center, end, stretch };
// max: as tall as allowed (the full height); min: as tall as the children.
enum class MainAxisSize { min, max };

class Column : public MultiChildElement {
 public:
  explicit Column(std::vector<ElementPtr> children, MainAxisAlignment main = MainAxisAlignment::start,
                  CrossAxisAlignment cross = CrossAxisAlignment::center, MainAxisSize size = MainAxisSize::max);

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;

 private:
  MainAxisAlignment main_;
  CrossAxisAlignment cross_;
  MainAxisSize size_mode_;
};

}  // namespace plovren::ui
