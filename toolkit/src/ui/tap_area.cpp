#include "plovren_toolkit/ui/tap_area.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "plovren_toolkit/ui/ui_binding.h"

namespace plovren::ui {

namespace {
using namespace std::chrono_literals;
constexpr FrameTime kSplashGrowth = 250ms;
constexpr FrameTime kInkFade = 200ms;

float fraction(FrameTime elapsed, FrameTime total) {
  return std::clamp(float(elapsed.count()) / float(total.count()), 0.f, 1.f);
}

Color scaled_alpha(Color color, float factor) {
  return color.with_alpha(static_cast<std::uint8_t>(std::lround(color.alpha() * factor)));
}
}  // namespace

TapArea::TapArea(std::function<void()> on_tap, float radius, ElementPtr child, InkColors colors)
    : SingleChildElement(std::move(child)), on_tap_(std::move(on_tap)), radius_(radius), colors_(colors) {}

TapArea::~TapArea() { UiBinding::instance().remove_ticker(this); }

Size TapArea::perform_layout(const Constraints& constraints) {
  Size own = child_ ? child_->layout(constraints) : constraints.biggest();
  child_offset_ = {0, 0};
  return own;
}

bool TapArea::inside(Point local) const {
  return local.x >= 0 && local.y >= 0 && local.x < size().width && local.y < size().height;
}

void TapArea::handle_pointer(const PointerEvent& event, Point local) {
  UiBinding& binding = UiBinding::instance();
  switch (event.kind) {
    case PointerEvent::Kind::down:
      pressed_ = true;
      ink_visible_ = true;
      splash_center_ = local;
      press_time_ = binding.now();
      release_time_.reset();
      binding.add_ticker(this);
      break;
    case PointerEvent::Kind::move:
      if (pressed_ && !inside(local)) release(binding.now());
      break;
    case PointerEvent::Kind::up:
      if (pressed_ && inside(local)) {
        release(binding.now());
        // The callback may rebuild the page that holds this element.
        auto on_tap = on_tap_;
        if (on_tap) on_tap();
        return;
      }
      if (pressed_) release(binding.now());
      break;
    case PointerEvent::Kind::cancel:
      if (pressed_) release(binding.now());
      break;
  }
}

void TapArea::release(FrameTime now) {
  pressed_ = false;
  release_time_ = now;
  UiBinding::instance().add_ticker(this);
}

float TapArea::ink_strength(FrameTime now) const {
  if (!ink_visible_) return 0;
  if (!release_time_) return 1;
  return 1 - fraction(now - *release_time_, kInkFade);
}

std::optional<FrameTime> TapArea::tick(FrameTime now) {
  if (release_time_ && now - *release_time_ >= kInkFade) ink_visible_ = false;
  if (!ink_visible_) return std::nullopt;
  // While held, frames are needed only until the ripple has fully grown.
  if (pressed_ && now - press_time_ >= kSplashGrowth) return std::nullopt;
  return now;
}

void TapArea::paint(Canvas& canvas, Point origin) {
  FrameTime now = UiBinding::instance().frame_time();
  float strength = ink_strength(now);
  if (strength > 0) {
    Rect rect{origin.x, origin.y, size().width, size().height};
    CanvasSaver saver(canvas);
    canvas.clip_rounded_rect(rect, radius_);
    canvas.fill_rect(rect, scaled_alpha(colors_.highlight, strength));
    float dx = std::max(splash_center_.x, size().width - splash_center_.x);
    float dy = std::max(splash_center_.y, size().height - splash_center_.y);
    float full_radius = std::sqrt(dx * dx + dy * dy);
    float growth = fraction(now - press_time_, kSplashGrowth);
    float eased = 1 - (1 - growth) * (1 - growth);
    canvas.fill_circle({origin.x + splash_center_.x, origin.y + splash_center_.y}, full_radius * eased,
                       scaled_alpha(colors_.splash, strength));
  }
  paint_child(canvas, origin);
}

}  // namespace plovren::ui
