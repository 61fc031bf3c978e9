// The window-management plugin. Channel "plovren/window_manager", methods:
//   ensureInitialized                 -> null   the host has a live window
//   waitUntilReadyToShow {options}    -> null   applies window_options.h's
//                                                options in their fixed order
//   show, focus                       -> null
//   getBounds   -> {"x", "y", "width", "height"}  logical pixels, outer edge
//   isResizable, isVisible, isFocused -> bool
// Errors: "bad-arguments" (nothing applied), "no-window", "no-display" (X11).

#include <memory>
#include <vector>

#include "plovren/plugin.h"
#include "plugin_entries.h"
#include "window_controller.h"

namespace plovren_plugins::window_manager {
namespace {

void handle(WindowController& window, const std::string& method, const nlohmann::json& arguments,
            plovren::plugin::Reply& reply) {
  if (method == "ensureInitialized") {
    window.check_window();
    reply.success();
  } else if (method == "waitUntilReadyToShow") {
    WindowOptions options;
    try {
      options = parse_window_options(arguments);
    } catch (const std::invalid_argument& e) {
      reply.error("bad-arguments", e.what());
      return;
    }
    // The host registers its plugins once its window exists, so the window is
    // ready as soon as anyone can ask.
    apply_window_options(window, options);
    reply.success();
  } else if (method == "show") {
    window.check_window();
    window.show();
    reply.success();
  } else if (method == "focus") {
    window.check_window();
    window.focus();
    reply.success();
  } else if (method == "getBounds") {
    window.check_window();
    auto b = window.bounds();
    reply.success({{"x", b.x}, {"y", b.y}, {"width", b.width}, {"height", b.height}});
  } else if (method == "isResizable") {
    window.check_window();
    reply.success(window.is_resizable());
  } else if (method == "isVisible") {
    window.check_window();
    reply.success(window.is_visible());
  } else if (method == "isFocused") {
    window.check_window();
    reply.success(window.is_focused());
  } else {
    reply.not_implemented();
  }
}

}  // namespace
}  // namespace plovren_plugins::window_manager

extern "C" PLOVREN_PLUGIN_EXPORT void WindowManagerPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar) {
  namespace wm = plovren_plugins::window_manager;
  // Controllers live as long as the library: the host keeps no reference to
  // its plugins, and window messages may reach a controller at any time.
  static std::vector<std::unique_ptr<wm::WindowController>> controllers;
  wm::WindowController* window = controllers.emplace_back(wm::make_window_controller(registrar)).get();
  plovren::plugin::set_method_handler(
      registrar, "plovren/window_manager",
      [window](const std::string& method, const nlohmann::json& arguments, plovren::plugin::Reply& reply) {
        try {
          wm::handle(*window, method, arguments, reply);
        } catch (const wm::WindowError& e) {
          reply.error(e.code(), e.what());
        }
      });
}
