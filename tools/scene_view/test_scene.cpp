/*
 * Paints a fixed picture, three text lines, two buttons and a toast, and turns pointer events into
 * button clicks. The rectangle functions serve both painting and hit testing, so a click lands
 * where the button is drawn. The picture is built once in the constructor and reused by each
 * paint; between events only the button pressed last and the frame count change.
 */
#include "test_scene.h"

#include <cmath>

#include "plovren/canvas.h"
#include "plovren/text.h"

namespace scene {

using plovren::Canvas;
using plovren::Color;
using plovren::Fonts;
using plovren::Point;
using plovren::Rect;
using plovren::TextStyle;

namespace {

constexpr float kButtonWidth = 254, kButtonHeight = 70, kButtonRadius = 10;
constexpr float kButtonTop = 400;

// Draws text centred horizontally on `centre_x` with its top at `top`.
float draw_centred(Canvas& canvas, const char* text, const TextStyle& style, float centre_x, float top) {
  // The layout takes the canvas's scale, while the position is computed in logical pixels. The
  // returned height lets the caller stack the next line below.
  plovren::TextLayout layout = Fonts::instance().layout(text, style, 0, 2, canvas.scale());
  canvas.draw_text(layout, {centre_x - layout.size.width / 2, top}, style.color);
  return layout.size.height;
}

void draw_button(Canvas& canvas, const Rect& r, Color fill, Color border, float border_width, const char* label,
                 Color text_color) {
  canvas.fill_rounded_rect(r, kButtonRadius, fill);
  // A width of 0 skips the outline, as for the start button, whose border colour then has no
  // effect.
  if (border_width > 0) canvas.stroke_rounded_rect(r, kButtonRadius, border_width, border);
  TextStyle style{24, text_color, 400, 0};
  plovren::TextLayout layout = Fonts::instance().layout(label, style, 0, 1, canvas.scale());
  canvas.draw_text(layout, {r.x + (r.width - layout.size.width) / 2, r.y + (r.height - layout.size.height) / 2},
                   text_color);
}

}  // namespace

plovren::Bitmap make_picture(int size) {
  // A blue disc with a lighter ring and a white check mark on a transparent
  // ground: round edges and fine lines show how the picture was filtered.
  plovren::Bitmap picture(size, size, 0);
  Canvas canvas(picture, 1);
  float s = static_cast<float>(size);
  canvas.fill_circle({s / 2, s / 2}, s / 2, Color(kBrandBlue));
  canvas.fill_circle({s / 2, s / 2}, s * 0.38f, Color(0xFF8FB8FF));
  // Covers the middle of the lighter disc, leaving a ring: at size 96 it runs from radius 30.72 to
  // 36.48.
  canvas.fill_circle({s / 2, s / 2}, s * 0.32f, Color(kBrandBlue));
  for (int i = 0; i < size; ++i) {
    // t stays below 1. At size 96 a stroke moves under half a pixel per step with squares 4.8
    // wide, so they overlap into a solid line.
    float t = static_cast<float>(i) / s;
    // Two strokes of a check mark, drawn as small squares along each line.
    float x = s * (0.30f + 0.15f * t), y = s * (0.50f + 0.15f * t);
    canvas.fill_rect({x, y, s * 0.05f, s * 0.05f}, Color(0xFFFFFFFF));
    float x2 = s * (0.45f + 0.25f * t), y2 = s * (0.65f - 0.30f * t);
    canvas.fill_rect({x2, y2, s * 0.05f, s * 0.05f}, Color(0xFFFFFFFF));
  }
  return picture;
}

Rect picture_rect() { return {(kWidth - 136) / 2, 60, 136, 136}; }
// The buttons sit 10 either side of the middle, 364.5: start spans 100.5 to 354.5, stop 374.5 to
// 628.5. They never overlap, so the order of tests in hit doesn't matter.
Rect start_button_rect() { return {kWidth / 2 - 10 - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight}; }
Rect stop_button_rect() { return {kWidth / 2 + 10, kButtonTop, kButtonWidth, kButtonHeight}; }

// Drawn into a square of 136, the 96 pixel picture has to be resampled, even at scale 1.
TestScene::TestScene() : picture_(make_picture(96)) {}

void TestScene::paint(Canvas& canvas) {
  // Must come first: the picture's corners are transparent and would show whatever was there
  // before.
  canvas.clear(Color(0xFFFFFFFF));
  canvas.draw_image(picture_, picture_rect());

  float y = picture_rect().bottom() + 28;
  y += draw_centred(canvas, "服务正在运行...", {36, Color(0xFF000000), 600, 0}, kWidth / 2, y) + 10;
  y += draw_centred(canvas, "本机IP：127.0.0.1", {22, Color(0xFF999999), 400, 0}, kWidth / 2, y) + 10;
  draw_centred(canvas, "端口：22222", {22, Color(0xFF999999), 400, 0}, kWidth / 2, y);

  draw_button(canvas, start_button_rect(), Color(kBrandBlue), Color(kBrandBlue), 0, "启动服务", Color(0xFFFFFFFF));
  draw_button(canvas, stop_button_rect(), Color(0xFFFFFFFF), Color(kBrandBlue), 1, "停止服务", Color(kBrandBlue));

  // A toast notice halfway through its fade-in: a layer at half opacity.
  plovren::CanvasSaver saver(canvas);
  canvas.set_opacity(0.5f);
  TextStyle toast_style{20, Color(0xFFFFFFFF), 400, 0};
  plovren::TextLayout toast = Fonts::instance().layout("启动失败，端口已被占用", toast_style, 0, 1, canvas.scale());
  // The box grows with the text: 16 of padding left and right, 8 above and below, matching the
  // text offset used below.
  Rect box{(kWidth - toast.size.width) / 2 - 16, 16, toast.size.width + 32, toast.size.height + 16};
  canvas.fill_rounded_rect(box, 5, Color(0xE6000000));
  canvas.draw_text(toast, {box.x + 16, box.y + 8}, toast_style.color);
}

void TestScene::end_frame() {
  ++frames_;
  if (on_frame) on_frame(frames_);
}

std::string TestScene::hit(Point p) const {
  if (start_button_rect().contains(p)) return "start";
  if (stop_button_rect().contains(p)) return "stop";
  return {};
}

void TestScene::pointer_event(const plovren::PointerEvent& event) {
  using Kind = plovren::PointerEvent::Kind;
  if (event.kind == Kind::down) {
    pressed_ = hit(event.position);
  } else if (event.kind == Kind::up) {
    std::string target = hit(event.position);
    // Press and release outside both buttons give two equal empty names, hence the test for empty.
    if (!target.empty() && target == pressed_ && on_click) on_click(target);
    pressed_.clear();
  } else if (event.kind == Kind::cancel) {
    pressed_.clear();
  }
}

}  // namespace scene
