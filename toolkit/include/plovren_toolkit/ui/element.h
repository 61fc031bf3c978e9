#pragma once
// Element: one node of the tree a page builds. Elements are made anew at
// every build of their page, laid out at every frame and painted; they are
// the toolkit's description and render object in one, which keeps the model
// small (nothing here needs to survive a rebuild except page state).
// What an element needs of its frame (metrics, clock, animations) comes
// with the call that needs it, as the frame's context.

#include <memory>

#include "plovren/canvas.h"
#include "plovren/frame.h"
#include "plovren/geometry.h"
#include "plovren_toolkit/ui/constraints.h"
#include "plovren_toolkit/ui/frame_context.h"

namespace plovren::ui {

class HitTestResult;

class Element : public std::enable_shared_from_this<Element> {
 public:
  virtual ~Element() = default;

  // Lays out the element (and its children) inside the constraints.
  Size layout(const Constraints& constraints, const FrameContext& frame);
  Size size() const { return size_; }

  // Paints with the element's top-left corner at origin (logical pixels).
  virtual void paint(Canvas& canvas, Point origin) = 0;

  // Adds the elements under `local` (relative to this element) to result,
  // deepest first. True when this element or a child was hit.
  bool hit_test(HitTestResult& result, Point local, Point origin);

  // A pointer event for an element that was hit by the matching down event.
  virtual void handle_pointer(const PointerEvent& event, Point local, FrameContext& frame);

 protected:
  virtual Size perform_layout(const Constraints& constraints, const FrameContext& frame) = 0;
  // Children in paint order are tested last-first; true when one was hit.
  virtual bool hit_test_children(HitTestResult& result, Point local, Point origin);
  // Whether the element itself takes pointer events at `local`.
  virtual bool hit_test_self(Point local);

 private:
  Size size_;
};

using ElementPtr = std::shared_ptr<Element>;

}  // namespace plovren::ui
