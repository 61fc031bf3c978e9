#pragma once
// App: the root of the UI. It sets up the screen-size adaptation for the
// design size 729 x 540 and the application frame: title, theme from the
// brand swatch, Chinese locale and texts, the start screen as the first
// page, and the toast host above every screen.

#include <memory>

#include "plovren_toolkit/ui/app_frame.h"
#include "plovren_toolkit/ui/navigator_observer.h"
#include "routes/home_page.h"

// The scroll behaviour installed on desktop systems. No screen scrolls, so it
// changes nothing visible; it exists so that the frame's settings are the
// same on every desktop.
class DesktopScrollBehavior {
 public:
  bool dragWithMouse() const { return true; }
};

// Reports page-route changes to its subscribers; the application has none.
class RouteObserver : public plovren::ui::NavigatorObserver {
 public:
  void did_push(const plovren::ui::Route&, const plovren::ui::Route*) override {}
  void did_pop(const plovren::ui::Route&, const plovren::ui::Route*) override {}
};

class App {
 public:
  // Reports route changes to nobody: no page subscribes to it.
  static RouteObserver& routeObserver();

  // The frame's settings, built anew each time the frame is built; `keys`:
  // where the service screen's key events go.
  static plovren::ui::AppSettings settings(KeyOutput keys);
  // The frame itself, ready to be attached to a view.
  static std::unique_ptr<plovren::ui::AppFrame> createFrame(KeyOutput keys);
};
