#pragma once
// The stack of routes of the application frame. Every page on the stack
// stays attached (mounted, subscribed) while pages above it are shown; only
// the top route takes pointer events. A pushed route fades in over
// kTransition; a popped route leaves at once, and its page is disposed in a
// later turn of the event loop, so that an event being delivered to several
// pages still reaches each of them.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "plovren_toolkit/ui/element.h"
#include "plovren_toolkit/ui/navigator_observer.h"
#include "plovren_toolkit/ui/page.h"
#include "plovren_toolkit/ui/route.h"
#include "plovren_toolkit/ui/ticker.h"

namespace plovren::ui {

class AppFrame;

class Navigator : public Ticker, public std::enable_shared_from_this<Navigator> {
 public:
  static constexpr FrameTime kTransition = std::chrono::milliseconds(150);

  Navigator(AppFrame& frame, std::vector<NavigatorObserver*> observers);
  ~Navigator() override;  // disposes every page, top first
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  // Pushes the page as the route "/" + its type name, with the default
  // transition. Skipped (false) when the top route already has that name.
  bool push(std::shared_ptr<const Page> page);
  // Pushes under an explicit name (the first page is "/"); same skip rule.
  bool push_named(std::string name, std::shared_ptr<const Page> page, bool animate = true);
  // Pops the topmost route; false when the stack is empty.
  bool pop();

  std::size_t depth() const { return routes_.size(); }
  std::vector<std::string> route_names() const;
  const std::vector<std::unique_ptr<Route>>& routes() const { return routes_; }

  // --- used by the frame ---
  // Mounts new pages and rebuilds marked ones, bottom first.
  void build_pages();
  // A page waits to be mounted or rebuilt.
  bool needs_build() const;
  void metrics_changed();
  // Disposes the pages of popped routes now.
  void flush_popped();
  // Disposes every page, top first, and empties the stack.
  void dispose_all();
  // An element that shows the routes as they are at each layout.
  ElementPtr element();
  std::optional<FrameTime> tick(FrameTime now) override;

 private:
  AppFrame& frame_;
  std::vector<NavigatorObserver*> observers_;
  std::vector<std::unique_ptr<Route>> routes_;
  std::vector<std::unique_ptr<Route>> popped_;
};

}  // namespace plovren::ui
