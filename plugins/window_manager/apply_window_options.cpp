#include "window_controller.h"

namespace plovren_plugins::window_manager {

void apply_window_options(WindowController& window, const WindowOptions& options) {
  window.check_window();
  // A maximised or full-screen window would ignore the new size, and a
  // minimised one would be centred while invisible.
  window.restore();
  if (options.size) window.set_size(*options.size);
  // Centring after the size, so that it centres the final rectangle.
  if (options.center) window.center();
  if (options.minimum_size) window.set_minimum_size(*options.minimum_size);
  if (options.maximum_size) window.set_maximum_size(*options.maximum_size);
  if (options.skip_taskbar) window.set_skip_taskbar(*options.skip_taskbar);
  if (options.title) window.set_title(*options.title);
  if (options.title_bar_style) window.set_title_bar_style(*options.title_bar_style);
}

}  // namespace plovren_plugins::window_manager
