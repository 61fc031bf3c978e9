/*
 * Runs a callback when a press ends inside the area, and shows ink beneath the child meanwhile.
 * press and release record frame times and register the element as a ticker; tick stores the
 * current time and says when another frame is needed, and paint derives ripple and fade from those
 * times. Leaving the area or a cancel ends the press without a tap.
 */
#include "plovren_toolkit/ui/tap_area.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace plovren::ui {

namespace {
using namespace std::chrono_literals;
constexpr FrameTime kSplashGrowth = 250ms;
constexpr FrameTime kInkFade = 200ms;

// Progress through a phase, held between 0 and 1: 50ms of the 250ms growth is 0.2, and a time past
// the end stays at 1.
float fraction(FrameTime elapsed, FrameTime total) {
  return std::clamp(float(elapsed.count()) / float(total.count()), 0.f, 1.f);
}

// Scales the colour's own alpha rather than replacing it: alpha 40 at factor 0.5 becomes 20.
Color scaled_alpha(Color color, float factor) {
  return color.with_alpha(static_cast<std::uint8_t>(std::lround(color.alpha() * factor)));
}
}  // namespace

TapArea::TapArea(std::function<void()> on_tap, float radius, ElementPtr child, InkColors colors)
    : SingleChildElement(std::move(child)), on_tap_(std::move(on_tap)), radius_(radius), colors_(colors) {}

Size TapArea::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  Size own = child_ ? child_->layout(constraints, frame) : constraints.biggest();
  child_offset_ = {0, 0};
  return own;
}

bool TapArea::inside(Point local) const {
  return local.x >= 0 && local.y >= 0 && local.x < size().width && local.y < size().height;
}

void TapArea::handle_pointer(const PointerEvent& event, Point local, FrameContext& frame) {
  switch (event.kind) {
    case PointerEvent::Kind::down:
      press(local, frame);
      break;
    case PointerEvent::Kind::move:
      // Sliding out ends the press for good; moving back in does not revive it, as pressed_ is
      // false by then.
      if (pressed_ && !inside(local)) release(frame);
      break;
    case PointerEvent::Kind::up:
      if (pressed_ && inside(local)) {
        // Released first, so that nothing of this element is needed once the callback has run.
        release(frame);
        // The callback may rebuild the page that holds this element.
        auto on_tap = on_tap_;
        if (on_tap) on_tap();
        return;
      }
      if (pressed_) release(frame);
      break;
    case PointerEvent::Kind::cancel:
      if (pressed_) release(frame);
      break;
  }
}

void TapArea::press(Point local, FrameContext& frame) {
  pressed_ = true;
  ink_visible_ = true;
  splash_center_ = local;
  press_time_ = frame.now();
  // A new press cancels a fade still running from the last one, which would otherwise hide its
  // ink.
  release_time_.reset();
  // Registered as long as this element lives, and no longer.
  frame.add_ticker(std::shared_ptr<Ticker>(shared_from_this(), this));
}

void TapArea::release(FrameContext& frame) {
  pressed_ = false;
  release_time_ = frame.now();
  frame.add_ticker(std::shared_ptr<Ticker>(shared_from_this(), this));
}

float TapArea::ink_strength(FrameTime now) const {
  if (!ink_visible_) return 0;
  if (!release_time_) return 1;
  return 1 - fraction(now - *release_time_, kInkFade);
}

std::optional<FrameTime> TapArea::tick(FrameTime now) {
  // Kept for paint, which is given no frame time.
  ticked_at_ = now;
  // After the fade no further frame is asked for; the next press registers the ticker again.
  if (release_time_ && now - *release_time_ >= kInkFade) ink_visible_ = false;
  if (!ink_visible_) return std::nullopt;
  // While held, frames are needed only until the ripple has fully grown.
  if (pressed_ && now - press_time_ >= kSplashGrowth) return std::nullopt;
  return now;
}

void TapArea::paint(Canvas& canvas, Point origin) {
  FrameTime now = ticked_at_;
  float strength = ink_strength(now);
  if (strength > 0) {
    Rect rect{origin.x, origin.y, size().width, size().height};
    CanvasSaver saver(canvas);
    canvas.clip_rounded_rect(rect, radius_);
    canvas.fill_rect(rect, scaled_alpha(colors_.highlight, strength));
    // The full radius reaches the farthest corner, so the ripple covers the area from wherever it
    // starts: touching 100 by 40 at (20, 10) gives dx 80, dy 30 and a radius of about 85.
    float dx = std::max(splash_center_.x, size().width - splash_center_.x);
    float dy = std::max(splash_center_.y, size().height - splash_center_.y);
    float full_radius = std::sqrt(dx * dx + dy * dy);
    float growth = fraction(now - press_time_, kSplashGrowth);
    // Fast at first, then slowing: half the time already gives 0.75 of the radius. Growth counts
    // from the press, so it continues during the fade.
    float eased = 1 - (1 - growth) * (1 - growth);
    canvas.fill_circle({origin.x + splash_center_.x, origin.y + splash_center_.y}, full_radius * eased,
                       scaled_alpha(colors_.splash, strength));
  }
  paint_child(canvas, origin);
}

}  // namespace plovren::ui
