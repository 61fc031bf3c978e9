/*
 * Keeps one design size and one window size for the whole process and derives the scale factors as
 * window over design. init must run before a factor is asked for; the window size is set
 * separately and read afresh each time, so a resize takes effect at the next call.
 */
#include "plovren_toolkit/ui/screen_adapter.h"

#include <cassert>

namespace plovren::ui {

namespace {
struct Adaptation {
  Size design;
  Size window;
  bool initialised = false;
};
Adaptation& adaptation() {
  static Adaptation value;
  return value;
}
}  // namespace

void ScreenAdapter::init(Size design_size) {
  // An empty design size would make the factors divide by zero.
  assert(!design_size.empty() && "the design size must not be empty");
  adaptation().design = design_size;
  adaptation().initialised = true;
}

bool ScreenAdapter::initialised() { return adaptation().initialised; }

void ScreenAdapter::set_window_size(Size size) { adaptation().window = size; }

Size ScreenAdapter::window_size() { return adaptation().window; }

Size ScreenAdapter::design_size() { return adaptation().design; }

// A design width of 360 in a window 720 wide gives 2.
double ScreenAdapter::width_factor() {
  assert(initialised() && "ScreenAdapter used before the application frame set it up");
  return double(adaptation().window.width) / double(adaptation().design.width);
}

double ScreenAdapter::height_factor() {
  assert(initialised() && "ScreenAdapter used before the application frame set it up");
  return double(adaptation().window.height) / double(adaptation().design.height);
}

// Text follows the width alone, so a taller window does not enlarge it.
double ScreenAdapter::text_factor() { return width_factor(); }

}  // namespace plovren::ui
