/*
 * Keeps a stack of routes, each with its page host, and tells observers about pushes and pops. A
 * push only adds the route; build_pages() mounts and builds its page later. A pop moves the route
 * to popped_, and flush_popped() unmounts it from a posted task or at the next frame, whichever
 * comes first. tick() advances the transitions.
 */
#include "plovren_toolkit/ui/navigator.h"

#include "navigator_element.h"
#include "plovren/event_loop.h"
#include "plovren_toolkit/ui/app_frame.h"

namespace plovren::ui {

Navigator::Navigator(AppFrame& frame, std::vector<NavigatorObserver*> observers)
    : frame_(frame), observers_(std::move(observers)) {}

Navigator::~Navigator() { dispose_all(); }

bool Navigator::push(std::shared_ptr<const Page> page) {
  // Appended rather than "/" + name: g++ 12 at -O2 warns falsely (-Wrestrict) on the latter.
  std::string name = "/";
  name += page->type_name();
  return push_named(std::move(name), std::move(page), true);
}

bool Navigator::push_named(std::string name, std::shared_ptr<const Page> page, bool animate) {
  // Only a repeat of the top name is refused; the same name may occur deeper down. As push() names
  // routes by page type, it cannot stack two pages of one type directly.
  if (!routes_.empty() && routes_.back()->name() == name) return false;
  auto host = std::make_unique<PageHost>(std::move(page), frame_, *this);
  routes_.push_back(std::make_unique<Route>(std::move(name), std::move(host), animate));
  const Route* previous = routes_.size() > 1 ? routes_[routes_.size() - 2].get() : nullptr;
  for (NavigatorObserver* observer : observers_) observer->did_push(*routes_.back(), previous);
  FrameContext& context = frame_.context();
  if (animate) context.add_ticker(weak_from_this());
  context.schedule_frame();
  return true;
}

bool Navigator::pop() {
  if (routes_.empty()) return false;
  // Kept alive in popped_ because pop() may be running inside a handler of this very page.
  popped_.push_back(std::move(routes_.back()));
  routes_.pop_back();
  const Route* previous = routes_.empty() ? nullptr : routes_.back().get();
  for (NavigatorObserver* observer : observers_) observer->did_pop(*popped_.back(), previous);
  if (EventLoop* loop = EventLoop::current_or_null()) {
    // The weak reference lets the task do nothing if the navigator is gone by then.
    loop->post([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->flush_popped();
    });
  }
  frame_.context().schedule_frame();
  return true;
}

std::vector<std::string> Navigator::route_names() const {
  std::vector<std::string> names;
  for (const auto& route : routes_) names.push_back(route->name());
  return names;
}

void Navigator::build_pages() {
  // Index loop: a page's hooks may push or pop routes.
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    // The reference survives a growing routes_, since routes and hosts are held by pointer.
    PageHost& host = routes_[i]->host();
    if (host.awaiting_mount()) host.mount();
    host.build_if_needed();
  }
}

bool Navigator::needs_build() const {
  for (const auto& route : routes_)
    if (route->host().awaiting_mount() || route->host().dirty()) return true;
  return false;
}

void Navigator::metrics_changed() {
  for (const auto& route : routes_) route->host().metrics_changed();
}

void Navigator::flush_popped() {
  // Taken out first, as an unmount hook may pop another route into popped_ during the loop.
  auto popped = std::move(popped_);
  popped_.clear();
  for (auto& route : popped) route->host().unmount();
}

void Navigator::dispose_all() {
  flush_popped();
  // Tested afresh each time, so a route that a hook pushes meanwhile is unmounted too.
  while (!routes_.empty()) {
    auto route = std::move(routes_.back());
    routes_.pop_back();
    route->host().unmount();
  }
}

ElementPtr Navigator::element() { return std::make_shared<NavigatorElement>(weak_from_this()); }

std::optional<FrameTime> Navigator::tick(FrameTime now) {
  bool animating = false;
  // The operator |= does not short-circuit, so every route advances even when an earlier one is
  // still animating.
  for (const auto& route : routes_) animating |= route->advance(now, kTransition);
  if (!animating) return std::nullopt;
  // Returning the current time asks for another frame right away; nullopt ends the ticking until
  // the next animated push.
  return now;
}

}  // namespace plovren::ui
