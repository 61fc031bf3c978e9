#pragma once
// What the window-manager plugin does to the host's top-level window. One
// implementation per platform (win32_window_controller.cpp,
// x11_window_controller.cpp); everything runs on the platform thread.

#include <memory>
#include <stdexcept>
#include <string>

#include "plovren/plugin_api.h"
#include "window_options.h"

namespace plovren_plugins::window_manager {

// A failure the caller sees as a channel error with this code.
class WindowError : public std::runtime_error {
 public:
  WindowError(std::string code, const std::string& message) : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// Logical pixels, outer edge of the window.
struct LogicalBounds {
  double x = 0, y = 0, width = 0, height = 0;
};

class WindowController {
 public:
  virtual ~WindowController() = default;

  // Throws WindowError("no-window") when the host has no live top-level window.
  virtual void check_window() = 0;
  // Out of full-screen, maximised or minimised state.
  virtual void restore() = 0;
  virtual void set_size(LogicalSize size) = 0;  // the outer size
  virtual void center() = 0;                    // on the primary display's work area
  virtual void set_minimum_size(LogicalSize size) = 0;
  virtual void set_maximum_size(LogicalSize size) = 0;
  virtual void set_skip_taskbar(bool skip) = 0;
  virtual void set_title(const std::string& utf8) = 0;
  virtual void set_title_bar_style(TitleBarStyle style) = 0;
  virtual void show() = 0;
  virtual void focus() = 0;

  virtual LogicalBounds bounds() = 0;
  // Whether the user can change the size: false when the minimum equals the maximum.
  virtual bool is_resizable() = 0;
  virtual bool is_visible() = 0;
  virtual bool is_focused() = 0;
};

// The platform's controller for the window the registrar names. On Windows it
// joins the registrar's window-message delegates (for the size limits).
std::unique_ptr<WindowController> make_window_controller(PlovrenPluginRegistrarRef registrar);

// Applies options in their fixed order: out of full-screen, maximised or
// minimised state first, then size, centring, minimum size, maximum size,
// taskbar setting, title and title-bar style.
void apply_window_options(WindowController& window, const WindowOptions& options);

}  // namespace plovren_plugins::window_manager
