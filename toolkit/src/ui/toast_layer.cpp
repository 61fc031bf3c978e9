/*
 * Lays out and draws the notice held by ToastHost and lets a tap dismiss it. Layout writes the
 * text layout and box into the notice, and paint, hit testing and pointer handling read them from
 * there. The layer keeps no state of its own; without a notice it paints nothing and reports no
 * hit on itself.
 */
#include "toast_layer.h"

#include <algorithm>

#include "plovren_toolkit/ui/toast.h"
#include "toast_host.h"

namespace plovren::ui {

namespace {
constexpr float kPaddingX = 16, kPaddingY = 8, kMargin = 24;
}

Size ToastLayer::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  Size own = constraints.biggest();
  if (ToastHost::Notice* notice = ToastHost::instance().notice()) {
    TextStyle style;
    style.font_size = notice->settings.font_size;
    style.color = notice->settings.text_color;
    // Margin and padding come off both sides: a width of 400 leaves 320 for the text. The floor of
    // 1 keeps the limit positive in a very narrow window.
    float max_text_width = std::max(1.f, own.width - 2 * (kMargin + kPaddingX));
    notice->layout = Fonts::instance().layout(notice->text, style, max_text_width, 0, frame.metrics().pixel_ratio);
    float width = notice->layout.size.width + 2 * kPaddingX;
    float height = notice->layout.size.height + 2 * kPaddingY;
    // Centred horizontally: text 100 wide makes a box of 132, which starts at x 134 when the layer
    // is 400 wide.
    notice->box = {(own.width - width) / 2, Toast::kTopOffset, width, height};
  }
  return own;
}

void ToastLayer::paint(Canvas& canvas, Point origin) {
  ToastHost::Notice* notice = ToastHost::instance().notice();
  if (!notice || notice->opacity <= 0) return;
  CanvasSaver saver(canvas);
  canvas.set_opacity(notice->opacity);
  Rect box{origin.x + notice->box.x, origin.y + notice->box.y, notice->box.width, notice->box.height};
  canvas.fill_rounded_rect(box, Toast::kRadius, Toast::kBoxColor);
  canvas.draw_text(notice->layout, {box.x + kPaddingX, box.y + kPaddingY}, notice->settings.text_color);
}

bool ToastLayer::hit_test_self(Point local) {
  ToastHost::Notice* notice = ToastHost::instance().notice();
  if (!notice) return false;
  // A dismissible notice takes the pointer on its box even with pass_through set; elsewhere
  // pass_through alone decides.
  if (notice->box.contains(local) && notice->settings.dismiss_on_tap) return true;
  return !notice->settings.pass_through;
}

void ToastLayer::handle_pointer(const PointerEvent& event, Point local, FrameContext&) {
  ToastHost::Notice* notice = ToastHost::instance().notice();
  // The box is tested again because without pass_through the layer is also hit outside it.
  if (event.kind == PointerEvent::Kind::up && notice && notice->settings.dismiss_on_tap && notice->box.contains(local))
    ToastHost::instance().clear();
}

}  // namespace plovren::ui
