#pragma once
// Told about every route pushed onto or popped off a navigator.

namespace plovren::ui {

class Route;

class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  // previous: the route that was on top before, or null.
  virtual void did_push(const Route& route, const Route* previous) = 0;
  // previous: the route now on top, or null.
  virtual void did_pop(const Route& route, const Route* previous) = 0;
};

}  // namespace plovren::ui
